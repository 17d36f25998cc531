import { useCallback, useMemo, useRef, useState } from 'react';
import { createSmallStore } from '../components';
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

/**
 * Whether `next` differs from `previous` only in the text of the tip being written (the same tip, which had text
 * and still has): such a change goes to that tip's live text alone, and the pages keep what they drew.
 */
function onlyTextGrew(previous: LiveCoachingState, next: LiveCoachingState): boolean {
  const before = previous.streamingTip;
  const after = next.streamingTip;
  return (
    before !== null &&
    after !== null &&
    before.id === after.id &&
    before.hint !== '' &&
    after.hint !== '' &&
    previous.turns === next.turns &&
    previous.pendingAnchorSeqs === next.pendingAnchorSeqs &&
    previous.buyers === next.buyers &&
    previous.seenTurnIds === next.seenTurnIds
  );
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

  // What the pages draw; `latest` also has the streaming tip's newest text, which goes to `text` only.
  const [keyed, setKeyed] = useState<Keyed>({ key, state: initialCoachingState });
  const latest = useRef<Keyed>(keyed);
  const [text] = useState(() => createSmallStore<{ id: string | null; text: string }>({ id: null, text: '' }));
  const onSessionEnded = useRef(options.onSessionEnded);
  onSessionEnded.current = options.onSessionEnded;

  const take = useCallback(
    (event: CoachingEvent) => {
      logEvent(event);
      // The state belongs to one meeting of one workspace: another meeting in the same component starts empty.
      const base = latest.current.key === key ? latest.current.state : initialCoachingState;
      const state = applyCoachingEvent(base, event, new Date().toISOString());
      if (state === base && latest.current.key === key) return;
      const drawn = latest.current.key === key && onlyTextGrew(base, state);
      latest.current = { key, state };
      text.set({ id: state.streamingTip?.id ?? null, text: state.streamingTip?.hint ?? '' });
      if (!drawn) setKeyed(latest.current);
    },
    [key, text],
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
  const drawnTip = state.streamingTip;
  const streamingTip = useMemo(
    () => {
      if (!drawnTip) return null;
      // Until the page draws another tip, this one keeps the text it has: never another tip's, nor none.
      const get = () => {
        const live = text.get();
        return live.id === drawnTip.id ? live.text : drawnTip.hint;
      };
      return { ...drawnTip, liveText: { get, subscribe: text.subscribe } };
    },
    [drawnTip, text],
  );
  return {
    ...stream,
    turns: state.turns,
    pendingAnchorSeqs: state.pendingAnchorSeqs,
    streamingTip,
    buyers: state.buyers,
  };
}
