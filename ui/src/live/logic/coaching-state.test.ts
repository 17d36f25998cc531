import { describe, expect, it } from 'vitest';
import { parseCoachingEvent } from './coaching-events';
import { applyCoachingEvent, coachingTurnId, initialCoachingState, type LiveCoachingState } from './coaching-state';

const NOW = '2025-03-04T10:00:00.000Z';

type Wire = [event: string, payload: unknown];

function run(events: Wire[], state: LiveCoachingState = initialCoachingState): LiveCoachingState {
  return events.reduce((s, [event, payload]) => {
    const parsed = parseCoachingEvent({ event, data: typeof payload === 'string' ? payload : JSON.stringify(payload) });
    return parsed ? applyCoachingEvent(s, parsed, NOW) : s;
  }, state);
}

/** What a screen sees, in a form a table can state. */
function view(state: LiveCoachingState) {
  return {
    turns: state.turns.map((t) => t.id),
    pending: [...state.pendingAnchorSeqs].sort((a, b) => a - b),
    tip: state.streamingTip?.hint ?? null,
    buffer: state.deltaBuffer,
  };
}

const pendingAuto = (gen: string, anchor?: number): Wire => [
  'coaching.pending',
  { source: 'auto', generationId: gen, transcriptAnchorSeq: anchor },
];
const delta = (gen: string, text: string, anchor?: number): Wire => [
  'coaching.delta',
  { delta: text, generationId: gen, transcriptAnchorSeq: anchor },
];
const autoTurn = (gen: string, anchor?: number): Wire => [
  'coaching.turn',
  { source: 'auto', generationId: gen, transcriptAnchorSeq: anchor, suggestionText: 'Ask about budget' },
];

describe('live coaching state', () => {
  it.each<[string, Wire[], ReturnType<typeof view>]>([
    [
      'deltas build the streaming tip',
      [pendingAuto('g1', 4), delta('g1', 'Ask '), delta('g1', 'about budget')],
      { turns: [], pending: [4], tip: 'Ask about budget', buffer: 'Ask about budget' },
    ],
    [
      'a finished auto tip keeps its streamed form until the next auto pending',
      [pendingAuto('g1', 4), delta('g1', 'Ask about'), autoTurn('g1', 4)],
      { turns: ['auto-g1-4'], pending: [], tip: 'Ask about', buffer: '' },
    ],
    [
      'the next auto pending clears the old tip',
      [pendingAuto('g1', 4), delta('g1', 'Ask'), autoTurn('g1', 4), pendingAuto('g2', 9)],
      { turns: ['auto-g1-4'], pending: [9], tip: null, buffer: '' },
    ],
    [
      'deltas after a turn start a new text',
      [delta('g1', 'old'), autoTurn('g1'), delta('g2', 'new')],
      { turns: ['auto-g1-0'], pending: [], tip: 'new', buffer: 'new' },
    ],
    [
      'an ask pending leaves the streaming tip alone',
      [delta('g1', 'tip'), ['coaching.pending', { source: 'ask', generationId: 'a1' }]],
      { turns: [], pending: [-1], tip: 'tip', buffer: 'tip' },
    ],
    [
      'a turn repeated after a reconnect is taken in once',
      [pendingAuto('g1', 4), autoTurn('g1', 4), autoTurn('g1', 4)],
      { turns: ['auto-g1-4'], pending: [], tip: null, buffer: '' },
    ],
    [
      'a tip replayed whole after a reconnect leaves nothing waiting',
      [pendingAuto('g1', 4), autoTurn('g1', 4), pendingAuto('g1', 4), autoTurn('g1', 4)],
      { turns: ['auto-g1-4'], pending: [], tip: null, buffer: '' },
    ],
    [
      'turns are newest first; a turn without anchor clears -1',
      [
        ['coaching.pending', { source: 'ask' }],
        pendingAuto('g1', 2),
        autoTurn('g1', 2),
        ['coaching.turn', { source: 'ask', askId: 7, suggestionText: 'Yes', message: 'Price?' }],
      ],
      { turns: ['ask-7', 'auto-g1-2'], pending: [], tip: null, buffer: '' },
    ],
    [
      'an auto interruption clears the tip and its anchor',
      [pendingAuto('g1', 3), delta('g1', 'half'), ['coaching.interrupted', { generationId: 'g1', transcriptAnchorSeq: 3 }]],
      { turns: [], pending: [], tip: null, buffer: '' },
    ],
    [
      'an interrupted answer keeps the tip; without anchor the pending set stays',
      [delta('g1', 'tip'), ['coaching.pending', { source: 'ask' }], ['coaching.interrupted', { askId: 'q1' }]],
      { turns: [], pending: [-1], tip: 'tip', buffer: 'tip' },
    ],
    [
      'malformed and unknown events are dropped',
      [delta('g1', 'a'), ['coaching.delta', '{not json'], ['coaching.mystery', {}], ['coaching.delta', { delta: 5 }], delta('g1', 'b')],
      { turns: [], pending: [], tip: 'ab', buffer: 'ab' },
    ],
  ])('%s', (_, events, expected) => {
    expect(view(run(events))).toEqual(expected);
  });

  it('keeps the streaming tip fields of the last delta', () => {
    const state = run([delta('g1', 'Ask ', 4), delta('g1', 'now', 4)]);
    expect(state.streamingTip).toEqual({
      kind: 'auto.hint',
      id: 'streaming-g1',
      hint: 'Ask now',
      createdAt: NOW,
      generationId: 'g1',
      transcriptAnchorSeq: 4,
    });
  });

  it('copies the turn fields and replaces the buyers list', () => {
    const state = run([
      ['coaching.buyers', { buyers: [{ name: 'Ann', compatibilityScore: 80 }, { name: 'Bo' }] }],
      ['coaching.buyers', { buyers: [{ name: 'Cy', jobTitle: 'CFO', compatibilityScore: null, do: 'x', dont: 'y' }] }],
      [
        'coaching.turn',
        { source: 'ask', askId: 'q9', suggestionText: 'Offer a pilot', message: 'Next step?', transcriptAnchorSeq: 12, createdAt: NOW, extra: 1 },
      ],
    ]);
    expect(state.buyers).toEqual([
      {
        name: 'Cy',
        jobTitle: 'CFO',
        style: undefined,
        compatibilityScore: null,
        compatibilityLevel: undefined,
        do: 'x',
        dont: 'y',
      },
    ]);
    expect(state.turns).toEqual([
      { id: 'ask-q9', hint: 'Offer a pilot', source: 'ask', askId: 'q9', message: 'Next step?', transcriptAnchorSeq: 12, createdAt: NOW },
    ]);
  });
});

describe('coachingTurnId', () => {
  it.each([
    ['an answer by its ask id', { source: 'ask', askId: '7', generationId: 'g' }, 'ask-7'],
    ['an auto tip without anchor', { source: 'auto', generationId: '3' }, 'auto-3-0'],
    ['an auto tip with its anchor', { source: 'auto', generationId: '3', transcriptAnchorSeq: 41 }, 'auto-3-41'],
    ['an answer without ask id like a tip', { source: 'ask', generationId: '5', transcriptAnchorSeq: 2 }, 'auto-5-2'],
    ['an auto tip ignores an ask id', { source: 'auto', askId: '7', generationId: '3' }, 'auto-3-0'],
  ])('%s', (_, event, id) => {
    expect(coachingTurnId(event)).toBe(id);
  });

  it('reads numeric ids from the wire as text', () => {
    const turn = parseCoachingEvent({ event: 'coaching.turn', data: '{"source":"ask","askId":7,"suggestionText":"x"}' });
    expect(turn && turn.type === 'coaching.turn' && coachingTurnId(turn)).toBe('ask-7');
  });
});
