import type { CoachingEvent, CoachingTurnEvent } from './coaching-events';
import type { CoachingTurn } from '../../coaching';
import type { Buyer, StreamingTip } from './types';

/** Anchor of a pending tip or answer that has none. */
export const NO_ANCHOR = -1;

/** The live coaching state of one subscription. */
export interface LiveCoachingState {
  /** Newest first. */
  turns: CoachingTurn[];
  pendingAnchorSeqs: ReadonlySet<number>;
  streamingTip: StreamingTip | null;
  buyers: Buyer[];
  /** Ids of the turns already taken in: a turn the service sends again after a reconnect is ignored. */
  seenTurnIds: ReadonlySet<string>;
  /** The deltas of the tip being generated, concatenated. */
  deltaBuffer: string;
}

export const initialCoachingState: LiveCoachingState = {
  turns: [],
  pendingAnchorSeqs: new Set(),
  streamingTip: null,
  buyers: [],
  seenTurnIds: new Set(),
  deltaBuffer: '',
};

/**
 * The identity of a finished turn: "ask-<askId>" for an answer with an ask id, else
 * "auto-<generationId>-<anchor or 0>". History turns use the same form, so the two lists merge by it.
 */
export function coachingTurnId(event: Pick<CoachingTurnEvent, 'source' | 'askId' | 'generationId' | 'transcriptAnchorSeq'>): string {
  if (event.source === 'ask' && event.askId !== undefined) return `ask-${event.askId}`;
  return `auto-${event.generationId ?? ''}-${event.transcriptAnchorSeq ?? 0}`;
}

function withAnchor(set: ReadonlySet<number>, anchor: number): ReadonlySet<number> {
  if (set.has(anchor)) return set;
  return new Set(set).add(anchor);
}

function withoutAnchor(set: ReadonlySet<number>, anchor: number): ReadonlySet<number> {
  if (!set.has(anchor)) return set;
  const next = new Set(set);
  next.delete(anchor);
  return next;
}

/**
 * Apply one coaching event. `nowIso` is the local time the event was received (the streaming tip's time).
 * "session.ended" and "analysis.ready" do not change this state; their handlers are the caller's.
 */
export function applyCoachingEvent(state: LiveCoachingState, event: CoachingEvent, nowIso: string): LiveCoachingState {
  switch (event.type) {
    case 'coaching.buyers':
      return { ...state, buyers: event.buyers };

    case 'coaching.pending': {
      const cleared = event.source === 'auto' ? { deltaBuffer: '', streamingTip: null } : {};
      return {
        ...state,
        ...cleared,
        pendingAnchorSeqs: withAnchor(state.pendingAnchorSeqs, event.transcriptAnchorSeq ?? NO_ANCHOR),
      };
    }

    case 'coaching.delta': {
      const deltaBuffer = state.deltaBuffer + event.delta;
      return {
        ...state,
        deltaBuffer,
        streamingTip: {
          kind: 'auto.hint',
          id: `streaming-${event.generationId ?? ''}`,
          hint: deltaBuffer,
          createdAt: nowIso,
          generationId: event.generationId ?? '',
          transcriptAnchorSeq: event.transcriptAnchorSeq,
        },
      };
    }

    case 'coaching.turn': {
      // The finished tip stays on screen in its streamed form until the next auto tip starts.
      const base = event.source === 'auto' ? { ...state, deltaBuffer: '' } : state;
      const id = coachingTurnId(event);
      const anchor = event.transcriptAnchorSeq ?? NO_ANCHOR;
      // A reconnect replays the stream, "coaching.pending" included: the copy of a turn taken in before adds
      // nothing, but it still ends the wait its replayed pending event started, or that tip would wait for ever.
      if (base.seenTurnIds.has(id)) {
        return base.pendingAnchorSeqs.has(anchor)
          ? { ...base, pendingAnchorSeqs: withoutAnchor(base.pendingAnchorSeqs, anchor) }
          : base;
      }
      const turn: CoachingTurn = {
        id,
        hint: event.suggestionText,
        source: event.source === 'ask' ? 'ask' : 'auto',
        askId: event.askId,
        message: event.message,
        transcriptAnchorSeq: event.transcriptAnchorSeq,
        createdAt: event.createdAt,
      };
      return {
        ...base,
        seenTurnIds: new Set(base.seenTurnIds).add(id),
        pendingAnchorSeqs: withoutAnchor(base.pendingAnchorSeqs, anchor),
        turns: [turn, ...base.turns],
      };
    }

    case 'coaching.interrupted': {
      const cleared = event.askId === undefined ? { deltaBuffer: '', streamingTip: null } : {};
      const pendingAnchorSeqs =
        event.transcriptAnchorSeq === undefined
          ? state.pendingAnchorSeqs
          : withoutAnchor(state.pendingAnchorSeqs, event.transcriptAnchorSeq);
      return { ...state, ...cleared, pendingAnchorSeqs };
    }

    case 'session.ended':
    case 'analysis.ready':
      return state;
  }
}
