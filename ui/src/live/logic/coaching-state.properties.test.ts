import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { CoachingEvent, CoachingTurnEvent } from './coaching-events';
import { applyCoachingEvent, initialCoachingState, type LiveCoachingState } from './coaching-state';

const NOW = '2025-03-04T10:00:00.000Z';

function run(events: CoachingEvent[]): LiveCoachingState {
  return events.reduce((s, e) => applyCoachingEvent(s, e, NOW), initialCoachingState);
}

/** What the screens read from the state. */
function view(state: LiveCoachingState) {
  return {
    turns: state.turns,
    pending: [...state.pendingAnchorSeqs].sort((a, b) => a - b),
    tip: state.streamingTip?.hint ?? null,
    buffer: state.deltaBuffer,
    buyers: state.buyers,
  };
}

// One tip or answer from the first "coaching.pending" to its turn or its interruption. Anchors come from a small
// range so that lifecycles share them, and an answer often has none.
const lifecycle = fc.record({
  source: fc.constantFrom('auto', 'ask'),
  anchor: fc.option(fc.integer({ min: 0, max: 6 }), { nil: undefined }),
  deltas: fc.array(fc.string({ maxLength: 4 }), { maxLength: 3 }),
  finished: fc.boolean(),
  buyers: fc.option(fc.array(fc.string({ maxLength: 5 }), { maxLength: 2 }), { nil: undefined }),
});
type Lifecycle = typeof lifecycle extends fc.Arbitrary<infer T> ? T : never;

function eventsOf(calls: Lifecycle[]): CoachingEvent[][] {
  return calls.map((c, i) => {
    const generationId = `gen-${i}`;
    const askId = c.source === 'ask' ? `ask-${i}` : undefined;
    const anchor = c.anchor;
    const events: CoachingEvent[] = [];
    if (c.buyers) {
      const buyers = c.buyers.map((name) => ({ name, compatibilityScore: null }));
      events.push({ type: 'coaching.buyers', buyers });
    }
    events.push({ type: 'coaching.pending', source: c.source, generationId, transcriptAnchorSeq: anchor });
    if (c.source === 'auto') {
      for (const delta of c.deltas)
        events.push({ type: 'coaching.delta', delta, generationId, transcriptAnchorSeq: anchor });
    }
    events.push(
      c.finished
        ? {
            type: 'coaching.turn',
            source: c.source,
            generationId,
            askId,
            transcriptAnchorSeq: anchor,
            suggestionText: c.deltas.join(''),
            createdAt: NOW,
          }
        : { type: 'coaching.interrupted', generationId, askId, transcriptAnchorSeq: anchor },
    );
    return events;
  });
}

// A call's coaching stream as the page receives it: the connection drops at arbitrary points, and each new
// connection replays the stream from the start of some tip or answer at or before the drop (the service sends
// again what it sent before; the page tells the copies apart by turn id).
const deliveries = fc.array(lifecycle, { maxLength: 6 }).chain((calls) => {
  const groups = eventsOf(calls);
  const stream = groups.flat();
  const starts: number[] = [];
  groups.reduce((at, g) => (starts.push(at), at + g.length), 0);
  const reconnect = fc.record({ drop: fc.integer({ min: 0, max: stream.length }), resume: fc.nat() });
  return fc.record({
    stream: fc.constant(stream),
    delivered: fc.array(reconnect, { maxLength: 3 }).map((drops) => {
      const delivered: CoachingEvent[] = [];
      let at = 0;
      for (const { drop, resume } of [...drops].sort((a, b) => a.drop - b.drop)) {
        if (drop < at) continue;
        delivered.push(...stream.slice(at, drop));
        const earlier = [0, ...starts.filter((s) => s <= drop)];
        at = earlier[resume % earlier.length];
      }
      delivered.push(...stream.slice(at));
      return delivered;
    }),
  });
});

describe('coaching state under reconnects and repeats', () => {
  it('ends where a single clean delivery ends, with no tip left waiting', () => {
    fc.assert(
      fc.property(deliveries, ({ stream, delivered }) => {
        const once = view(run(stream));
        expect(view(run(delivered))).toEqual(once);
        // Every tip that finished has left the pending set. (An interruption without an anchor leaves the -1 of
        // its pending event there, as the reducer is meant to; that case is not about repeats.)
        if (!stream.some((e) => e.type === 'coaching.interrupted')) expect(once.pending).toEqual([]);
      }),
    );
  });

  it('takes in each finished turn once, whatever the order and the repeats', () => {
    const turns = fc.uniqueArray(
      fc.record({
        source: fc.constantFrom('auto', 'ask'),
        n: fc.integer({ min: 0, max: 50 }),
        anchor: fc.option(fc.integer({ min: 0, max: 6 }), { nil: undefined }),
      }),
      { selector: (t) => `${t.source}-${t.n}`, maxLength: 12 },
    );
    const arrivals = turns.chain((ts) =>
      fc.record({
        ts: fc.constant(ts),
        order: fc.shuffledSubarray([...ts, ...ts, ...ts], { minLength: ts.length * 3 }),
      }),
    );
    const event = (t: { source: string; n: number; anchor?: number }): CoachingTurnEvent => ({
      type: 'coaching.turn',
      source: t.source,
      generationId: `gen-${t.n}`,
      askId: t.source === 'ask' ? `ask-${t.n}` : undefined,
      transcriptAnchorSeq: t.anchor,
      suggestionText: `text ${t.source} ${t.n}`,
    });
    fc.assert(
      fc.property(arrivals, ({ ts, order }) => {
        const state = run(order.map(event));
        const ids = state.turns.map((t) => t.id).sort();
        expect(new Set(ids).size).toBe(ids.length);
        expect(ids).toEqual(run(ts.map(event)).turns.map((t) => t.id).sort());
        expect([...state.seenTurnIds].sort()).toEqual(ids);
      }),
    );
  });
});
