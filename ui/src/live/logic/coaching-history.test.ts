import { describe, expect, it } from 'vitest';
import { localQuestionTurn, questionThread, type CoachingTurn } from '../../coaching';
import { askedTurn } from '../../coaching/testing';
import { joinTurns, type TurnsWanted } from './coaching-history';

describe('the stream and the history together', () => {
  // Seconds past ten o'clock; the stream lists its turns newest first, the history as the service sends it.
  const turn = (id: string, at: number | undefined, over: Partial<CoachingTurn> = {}): CoachingTurn => ({
    id,
    hint: `hint ${id}`,
    source: id.startsWith('ask-') ? 'ask' : 'auto',
    createdAt: at === undefined ? undefined : `2026-03-02T10:00:${String(at).padStart(2, '0')}Z`,
    ...over,
  });
  const placed = (id: string, at: number, anchor: number, over: Partial<CoachingTurn> = {}) =>
    turn(id, at, { transcriptAnchorSeq: anchor, ...over });

  it.each<[string, CoachingTurn[], CoachingTurn[], TurnsWanted, string[]]>([
    ['the history alone: a page just mounted, its stream not yet open', [], [turn('auto-g1-2', 10), turn('ask-1', 12)], 'tips', ['auto-g1-2']],
    ['the answers of the history alone', [], [turn('auto-g1-2', 10), turn('ask-1', 12)], 'answers', ['ask-1']],
    ['the stream alone', [turn('auto-g2-5', 20)], [], 'tips', ['auto-g2-5']],
    // Read again after the seller came back: it holds what the stream of this visit brought as well.
    ['a tip in both, once', [turn('auto-g2-5', 20)], [turn('auto-g1-2', 10), turn('auto-g2-5', 20)], 'tips', ['auto-g1-2', 'auto-g2-5']],
    ['an answer in both, once', [turn('ask-4', 40)], [turn('ask-4', 40), turn('ask-3', 30)], 'answers', ['ask-3', 'ask-4']],
    ['what came while away is only in the history', [turn('auto-g5-9', 50)], [turn('auto-g3-6', 30), turn('auto-g4-7', 40)], 'tips', ['auto-g3-6', 'auto-g4-7', 'auto-g5-9']],
    ['the newest live tip last', [turn('b', 5), turn('a', 0)], [], 'tips', ['a', 'b']],
    ['a newer tip from the history last', [turn('a', 0)], [turn('h', 1)], 'tips', ['a', 'h']],
    ['answers are not tips', [turn('ask-9', 59), turn('a', 0)], [], 'tips', ['a']],
    ['a tip without time is the oldest', [turn('x', undefined), turn('a', 0)], [], 'tips', ['x', 'a']],
    ["tips of one moment: the stream's newest last", [turn('b', 10), turn('a', 10)], [], 'tips', ['a', 'b']],
    [
      'the transcript places only anchored tips with text, not answers',
      [placed('auto-g3-9', 30, 9), placed('auto-g2-5', 20, 5), turn('auto-g9-0', 25)],
      [placed('auto-g2-5', 20, 5), placed('h1', 10, 2), placed('h2', 15, 3, { hint: '  ' }), placed('ask-1', 12, 2)],
      'placed-tips',
      ['h1', 'auto-g2-5', 'auto-g3-9'],
    ],
    ['placed tips of one moment follow their utterances, from the stream', [placed('b', 10, 9), placed('a', 10, 4)], [], 'placed-tips', ['a', 'b']],
    ['placed tips of one moment follow their utterances, from the history', [], [placed('a', 10, 4), placed('b', 10, 9)], 'placed-tips', ['a', 'b']],
    ['the newest tip of a shared utterance last', [placed('b', 20, 4), placed('a', 10, 4)], [], 'placed-tips', ['a', 'b']],
    ["answers of one moment as the stream lists them", [turn('ask-2', 10), turn('ask-1', 10)], [], 'answers', ['ask-2', 'ask-1']],
  ])('%s', (_why, live, history, wanted, ids) => {
    expect(joinTurns(live, history, wanted).map((t) => t.id)).toEqual(ids);
  });

  it.each<[TurnsWanted, string]>([
    ['tips', 'auto-g1-2'],
    ['placed-tips', 'auto-g1-2'],
    ['answers', 'ask-4'],
  ])("keeps the stream's copy of a turn both have (%s)", (wanted, id) => {
    const both = (hint: string) => [placed(id, 10, 2, { hint })];
    const [only, ...rest] = joinTurns(both('from the stream'), both('from the history'), wanted);
    expect(only.hint).toBe('from the stream');
    expect(rest).toEqual([]);
  });
});

describe('questions with the stream and the history', () => {
  const T = Date.parse('2026-03-02T10:00:00Z');

  const streamed = askedTurn;

  it('keeps the order of asking across history, stream and local questions, and leaves out tips', () => {
    const history = [streamed('1', T)];
    const live: CoachingTurn[] = [
      streamed('3', T + 3000),
      { id: 'auto-g-4', hint: 'a tip', source: 'auto', createdAt: new Date(T + 2500).toISOString() },
      streamed('1', T, 'answer 1 from the stream'),
    ];
    const merged = joinTurns(live, history, 'answers');
    expect(merged.filter((t) => t.id === 'ask-1')).toHaveLength(1);
    const thread = questionThread([localQuestionTurn('later', T + 4000), localQuestionTurn('earlier', T + 2000)], merged);
    expect(thread.map((t) => t.message)).toEqual(['question 1', 'earlier', 'question 3', 'later']);
    expect(thread[0].hint).toBe('answer 1 from the stream');
  });
});
