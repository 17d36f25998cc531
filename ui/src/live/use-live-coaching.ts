import { useCallback, useReducer, useRef } from 'react';
import { hostConfig } from '../host';
import type { LoopTimers, StreamState } from './connection-loop';
import type { CoachingEvent } from './logic/coaching-events';
import { applyCoachingEvent, initialCoachingState, type LiveCoachingState } from './logic/coaching-state';
import type { CoachingTurn } from '../coaching';
import type { Buyer, StreamingTip } from './logic/types';
import type { RelayStreamOpener } from './relay-stream';
import { type CoachingHandlers, useCoachingStream } from './use-coaching-stream';
import { useWorkspaceId } from '../session';

export interface LiveCoachingOptions {
  /** Defaults to the selected workspace. */
  organizationId?: string | null;
  enabled?: boolean;
  /** The coaching stream opened again after failed attempts (a consumer may refetch the history). */
  onReconnect?: () => void;
  onSessionEnded?: () => void;
  openStream?: RelayStreamOpener;
  timers?: LoopTimers;
  random?: () => number;
}

export interface LiveCoaching extends StreamState {
  /** Newest first. */
  turns: CoachingTurn[];
  /** Anchors of the tips and answers being generated; -1 for one without anchor. */
  pendingAnchorSeqs: ReadonlySet<number>;
  streamingTip: StreamingTip | null;
  buyers: Buyer[];
}

interface Keyed {
  key: string;
  state: LiveCoachingState;
}

type Action = { key: string; event: CoachingEvent; receivedAt: string };

// The state belongs to one meeting of one workspace: another meeting in the same component starts empty.
function reducer(current: Keyed, action: Action): Keyed {
  const base = current.key === action.key ? current.state : initialCoachingState;
  const state = applyCoachingEvent(base, action.event, action.receivedAt);
  return state === current.state ? current : { key: action.key, state };
}

function logEvent(event: CoachingEvent): void {
  switch (event.type) {
    case 'coaching.pending':
      console.log('[coaching.desktop] PENDING', {
        source: event.source,
        generationId: event.generationId,
        transcriptAnchorSeq: event.transcriptAnchorSeq,
      });
      break;
    case 'coaching.delta':
      console.debug('[coaching.desktop] DELTA', { generationId: event.generationId, length: event.delta.length });
      break;
    case 'coaching.turn':
      console.log('[coaching.desktop] TURN', {
        source: event.source,
        generationId: event.generationId,
        askId: event.askId,
        transcriptAnchorSeq: event.transcriptAnchorSeq,
        length: event.suggestionText.length,
      });
      break;
    case 'coaching.interrupted':
      console.log('[coaching.desktop] INTERRUPTED', {
        reason: event.reason,
        generationId: event.generationId,
        askId: event.askId,
        transcriptAnchorSeq: event.transcriptAnchorSeq,
      });
      break;
    default:
      break;
  }
}

/**
 * The live coaching of a meeting: finished tips and answers, what is being generated, the streaming tip and the
 * buyers, from the coaching stream with token refresh after a 401. Used by the live-session page and the widget.
 */
export function useLiveCoaching(calendarEventId: string | null | undefined, options: LiveCoachingOptions = {}): LiveCoaching {
  const organizationId = useWorkspaceId(options.organizationId);
  const key = `${calendarEventId ?? ''}\n${organizationId ?? ''}`;

  const [keyed, dispatch] = useReducer(reducer, { key, state: initialCoachingState });
  const onSessionEnded = useRef(options.onSessionEnded);
  onSessionEnded.current = options.onSessionEnded;

  const take = useCallback(
    (event: CoachingEvent) => {
      logEvent(event);
      dispatch({ key, event, receivedAt: new Date().toISOString() });
    },
    [key],
  );

  const handlers: CoachingHandlers = {
    'coaching.buyers': take,
    'coaching.pending': take,
    'coaching.delta': take,
    'coaching.turn': take,
    'coaching.interrupted': take,
    'session.ended': () => onSessionEnded.current?.(),
  };

  const stream = useCoachingStream({
    calendarEventId,
    organizationId,
    apiBaseUrl: hostConfig().apiBaseUrl,
    enabled: options.enabled,
    handlers,
    onReconnect: options.onReconnect,
    openStream: options.openStream,
    timers: options.timers,
    random: options.random,
  });

  const state = keyed.key === key ? keyed.state : initialCoachingState;
  return {
    ...stream,
    turns: state.turns,
    pendingAnchorSeqs: state.pendingAnchorSeqs,
    streamingTip: state.streamingTip,
    buyers: state.buyers,
  };
}
