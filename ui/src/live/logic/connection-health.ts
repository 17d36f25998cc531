import type { StreamState } from '../connection-loop';
import { SESSION_EXPIRED } from './types';

/** After this many attempts in a row that never opened, the service is called unreachable (the loop still tries). */
export const UNREACHABLE_AFTER_FAILURES = 3;

/** How the coaching of a meeting stands, as the seller is told it. */
export type CoachingConnection =
  | { kind: 'live' }
  | { kind: 'connecting' }
  | { kind: 'reconnecting'; retryInSeconds: number | null }
  | { kind: 'unreachable'; retryInSeconds: number | null }
  | { kind: 'signedOut' }
  | { kind: 'ended' };

export type CoachingConnectionKind = CoachingConnection['kind'];

export interface ConnectionInput {
  signedIn: boolean;
  ended: boolean;
  /** Every live stream the screen shows; coaching is live only while all of them are open. */
  streams: readonly StreamState[];
}

const seconds = (ms: number | null): number | null => (ms === null ? null : Math.max(1, Math.ceil(ms / 1000)));

/** The longest wait among the streams that are waiting: the moment everything can be back. */
function longestWait(streams: readonly StreamState[]): number | null {
  const waits = streams.map((s) => s.retryInMs).filter((ms): ms is number => ms !== null);
  return waits.length === 0 ? null : seconds(Math.max(...waits));
}

/**
 * One state for all of a screen's streams. A stopped session beats everything (nothing more will come), then a
 * lost sign-in, then the worst stream: one that keeps failing makes the service unreachable, one that dropped is
 * reconnecting, one not open yet is connecting.
 */
export function coachingConnection({ signedIn, ended, streams }: ConnectionInput): CoachingConnection {
  if (ended) return { kind: 'ended' };
  if (!signedIn || streams.some((s) => s.lastError === SESSION_EXPIRED)) return { kind: 'signedOut' };
  const failing = streams.filter((s) => s.failures >= UNREACHABLE_AFTER_FAILURES);
  if (failing.length > 0) return { kind: 'unreachable', retryInSeconds: longestWait(failing) };
  const down = streams.filter((s) => s.status === 'reconnecting' || s.status === 'error');
  if (down.length > 0) return { kind: 'reconnecting', retryInSeconds: longestWait(down) };
  if (streams.length === 0 || streams.some((s) => s.status !== 'open')) return { kind: 'connecting' };
  return { kind: 'live' };
}

/** How the post-call transcript column stands: still loading, back after a drop soon, given up on, or read. */
export type TranscriptAvailability = 'loading' | 'reconnecting' | 'failed' | 'ready';

/**
 * The transcript stream as the post-call column tells it. A stream that keeps failing to open (or lost its
 * sign-in) has failed, though its loop still tries; one that dropped is reconnecting; an open one has said all it
 * has, so no lines then means no transcript.
 */
export function transcriptAvailability(stream: StreamState): TranscriptAvailability {
  if (stream.lastError === SESSION_EXPIRED || stream.failures >= UNREACHABLE_AFTER_FAILURES) return 'failed';
  if (stream.status === 'open') return 'ready';
  if (stream.status === 'reconnecting' || stream.status === 'error') return 'reconnecting';
  return 'loading';
}
