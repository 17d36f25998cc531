import { describe, expect, it } from 'vitest';
import { historyTurns, mergeTurns } from './coaching-history';
import type { CoachingTurn } from './types';

const AT = '2025-03-04T10:00:00Z';

describe('coaching history mapping', () => {
  it.each([
    ['a tip by its server id', { kind: 'auto.hint', id: 'h-1', askId: 'q' }, 'h-1', 'auto'],
    ['a tip without id by its time', { kind: 'auto.hint' }, `hist_${AT}`, 'auto'],
    ['an answer by its ask id', { kind: 'ask.answered', askId: '7' }, 'ask-7', 'ask'],
    ['an answer without ask id by its time', { kind: 'ask.answered' }, `hist_ask_${AT}`, 'ask'],
    ['another kind with an ask id', { kind: 'ask.pending', askId: '8' }, 'ask-8', 'auto'],
  ])('%s', (_, item, id, source) => {
    const [turn] = historyTurns({ items: [{ hint: 'Say it', message: 'Q?', transcriptAnchorSeq: 4, createdAt: AT, ...item }] });
    expect(turn).toMatchObject({ id, source, hint: 'Say it', message: 'Q?', transcriptAnchorSeq: 4, createdAt: AT });
  });

  it.each([
    ['no list', {}],
    ['a null list', { items: null }],
    ['no response', undefined],
  ])('reads %s as no turns', (_, payload) => {
    expect(historyTurns(payload)).toEqual([]);
  });
});

describe('the stream and the history together', () => {
  const turn = (id: string, hint = id): CoachingTurn => ({ id, hint, source: id.startsWith('ask-') ? 'ask' : 'auto', createdAt: AT });

  it.each<[string, CoachingTurn[], CoachingTurn[], string[]]>([
    ['the history alone: a page just mounted, its stream not yet open', [], [turn('auto-g1-2'), turn('ask-1')], ['auto-g1-2', 'ask-1']],
    ['the stream alone', [turn('auto-g2-5')], [], ['auto-g2-5']],
    // Read again after the seller came back: it holds what the stream of this visit brought as well.
    ['a tip in both, once', [turn('auto-g2-5')], [turn('auto-g1-2'), turn('auto-g2-5')], ['auto-g2-5', 'auto-g1-2']],
    ['an answer in both, once', [turn('ask-4')], [turn('ask-4'), turn('ask-3')], ['ask-4', 'ask-3']],
    ['what came while away is only in the history', [turn('auto-g5-9')], [turn('auto-g3-6'), turn('auto-g4-7')], ['auto-g5-9', 'auto-g3-6', 'auto-g4-7']],
  ])('%s', (_why, live, history, ids) => {
    expect(mergeTurns(live, history).map((t) => t.id)).toEqual(ids);
  });

  it("keeps the stream's copy of a turn both have", () => {
    const [only] = mergeTurns([turn('ask-4', 'from the stream')], [turn('ask-4', 'from the history')]);
    expect(only.hint).toBe('from the stream');
  });
});
