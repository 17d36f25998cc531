import { useReducer, useRef } from 'react';
import { hostConfig } from '../host';
import type { LoopTimers } from './connection-loop';
import {
  TRANSCRIPT_CHUNK_EVENT,
  initialTranscriptState,
  mergeTranscriptChunks,
  parseTranscriptChunk,
  type TranscriptState,
} from './logic/transcript-chunks';
import type { TranscriptChunk } from './logic/types';
import type { RelayStreamOpener } from './relay-stream';
import { type RetryableStream, type StreamSubscriptionOptions, useConnectionLoop } from './use-connection-loop';
import { useWorkspaceId } from '../session';

export interface TranscriptStream extends RetryableStream {
  /** Ascending by `chunkSeq`, each chunk once. */
  chunks: TranscriptChunk[];
}

/**
 * The transcript stream of one meeting, through the relay, with reconnects that resume after the last chunk.
 * The chunks, the seen set and the resume point outlive reconnects and loop restarts of the same meeting, so a
 * chunk the service replays after a resume is shown once.
 */
export function useTranscriptStream(options: StreamSubscriptionOptions): TranscriptStream {
  const key = `${options.calendarEventId ?? ''}\n${options.organizationId ?? ''}`;
  const transcript = useRef<{ key: string; state: TranscriptState }>({ key, state: initialTranscriptState });
  const [, rerender] = useReducer((n: number) => n + 1, 0);

  // Another meeting (or workspace) in the same component starts from nothing: its chunk numbers are its own.
  const current = (): TranscriptState => {
    if (transcript.current.key !== key) transcript.current = { key, state: initialTranscriptState };
    return transcript.current.state;
  };

  // The host relays a burst of messages (a resume, a replay of the whole call) in one task: the chunks of a task
  // are merged together and drawn once, after it.
  const pending = useRef<TranscriptChunk[]>([]);
  const flush = () => {
    const batch = pending.current;
    if (batch.length === 0) return;
    pending.current = [];
    const before = current();
    const after = mergeTranscriptChunks(before, batch);
    if (after === before) return;
    transcript.current = { key, state: after };
    rerender();
  };

  const stream = useConnectionLoop('transcript', options, {
    lastSeq: () => {
      flush();
      return current().lastSeq;
    },
    onMessage: (message) => {
      if (message.event !== TRANSCRIPT_CHUNK_EVENT) return;
      const chunk = parseTranscriptChunk(message.data);
      if (!chunk) return;
      if (pending.current.length === 0) queueMicrotask(flush);
      pending.current.push(chunk);
    },
  });

  const chunks = transcript.current.key === key ? transcript.current.state.chunks : initialTranscriptState.chunks;
  return { ...stream, chunks };
}

export interface LiveTranscriptOptions {
  /** Defaults to the selected workspace. */
  organizationId?: string | null;
  enabled?: boolean;
  openStream?: RelayStreamOpener;
  timers?: LoopTimers;
  random?: () => number;
}

/** The running transcript of a meeting, with token refresh after a 401. Used by the live-session page. */
export function useLiveTranscript(calendarEventId: string | null | undefined, options: LiveTranscriptOptions = {}): TranscriptStream {
  const organizationId = useWorkspaceId(options.organizationId);
  return useTranscriptStream({
    calendarEventId,
    organizationId,
    apiBaseUrl: hostConfig().apiBaseUrl,
    enabled: options.enabled,
    openStream: options.openStream,
    timers: options.timers,
    random: options.random,
  });
}
