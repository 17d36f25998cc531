import type { SseMessage } from '../host';
import { NO_TOKEN_RETRY_MS, reconnectDelayMs } from './logic/reconnect';
import type { LiveStreamKind } from './logic/stream-url';
import { SESSION_EXPIRED, type StreamStatus } from './logic/types';
import { type RelayStreamOpener, SSE_UNAUTHORIZED, type StreamError } from './relay-stream';

export interface StreamState {
  status: StreamStatus;
  /** null, "session_expired" (terminal), or the text of the last failure. */
  lastError: string | null;
  /** While the loop waits before its next attempt: how long that wait is; null at any other time. */
  retryInMs: number | null;
  /** Attempts in a row that never opened a stream; an open starts the count again. */
  failures: number;
}

export const initialStreamState: StreamState = { status: 'idle', lastError: null, retryInMs: null, failures: 0 };

export interface LoopTimers {
  setTimeout: (callback: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export interface ConnectionLoopOptions {
  kind: LiveStreamKind;
  url: string;
  /** Diagnostics tag, e.g. "coaching/evt_1234". */
  tag: string;
  /** The token to connect with, read afresh at every attempt: after a refresh it is the refreshed one. */
  getToken: () => string | null | undefined;
  /**
   * Gets a new access token after a 401 into the place `getToken` reads; null means none can be had and the loop
   * stops for good.
   */
  refreshToken?: () => Promise<string | null>;
  /** Transcript only: the highest sequence seen; sent as the last event id and decides connect/reconnect. */
  lastSeq?: () => number;
  onMessage: (message: SseMessage) => void;
  /** Coaching only: an open that followed at least one failed attempt. */
  onReconnect?: () => void;
  onState: (state: StreamState) => void;
  openStream: RelayStreamOpener;
  timers?: LoopTimers;
  random?: () => number;
}

const defaultTimers: LoopTimers = {
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * One subscription's reconnect loop: connect through the relay, and when the stream is over wait
 * min(1500 × 2^k, 15000) ms plus jitter and connect again, for as long as the owner wants the stream. The two
 * streams count differently: the coaching stream counts attempts since the last stream that served an event (so a
 * first failure already waits 3 s), the transcript stream counts failures since then (its first wait is 1.5 s),
 * and the transcript resumes from the last chunk it has.
 *
 * Returns the stop function: it cancels the stream (the relay is told to disconnect) and any pending wait.
 */
export function startConnectionLoop(options: ConnectionLoopOptions): () => void {
  const { kind, tag, openStream } = options;
  const timers = options.timers ?? defaultTimers;
  const random = options.random ?? Math.random;
  const prefix = `[sse:${kind}]`;
  const isCoaching = kind === 'coaching';

  let stopped = false;
  let controller: AbortController | null = null;
  let timer: unknown = null;
  /** Coaching: attempts since the last open. Transcript: failures since the last open. */
  let counter = 0;
  /** A stream of this loop has been open before: the next open follows a gap. */
  let openedBefore = false;
  let state: StreamState = initialStreamState;

  const setState = (patch: Partial<StreamState>) => {
    state = { ...state, ...patch };
    options.onState(state);
  };

  const schedule = (ms: number) => {
    timer = timers.setTimeout(() => {
      timer = null;
      void attempt();
    }, ms);
  };

  async function attempt(): Promise<void> {
    if (stopped) return;
    const token = options.getToken();
    if (!token) {
      schedule(NO_TOKEN_RETRY_MS);
      return;
    }

    const signal = new AbortController();
    controller = signal;
    let n: number;
    let lastEventId: string | undefined;
    if (isCoaching) {
      const reconnect = counter > 0;
      counter += 1;
      n = counter;
      setState({ status: reconnect ? 'reconnecting' : 'connecting', retryInMs: null });
      console.log(`${prefix} ${reconnect ? 'reconnect' : 'connect'} attempt=${n}`);
    } else {
      const seq = options.lastSeq?.() ?? 0;
      n = counter + 1;
      lastEventId = String(seq);
      setState({ status: seq > 0 ? 'reconnecting' : 'connecting', retryInMs: null });
      console.log(`${prefix} ${seq > 0 ? 'reconnect' : 'connect'} attempt=${n} lastSeq=${seq}`);
    }

    let refresh: Promise<string | null> | null = null;

    // The counter starts again only once the stream has served an event: a server that answers 200 and closes at
    // once would otherwise be asked again every 1.5 s for ever, since each open would undo the back-off.
    let served = false;
    let opened = false;
    const onOpen = () => {
      if (stopped) return;
      opened = true;
      if (isCoaching) {
        const wasReconnect = counter > 1;
        console.log(`${prefix} open attempt=${counter} wasReconnect=${wasReconnect}`);
        setState({ status: 'open', lastError: null, failures: 0 });
        // The coaching stream does not replay what it sent while it was down, so whoever shows its tips reads them
        // again after any gap: after failed attempts, and also when a stream that was open came back at its first
        // attempt (the attempt counter starts again once a stream serves, so it alone would not say so).
        const hadGap = wasReconnect || openedBefore;
        openedBefore = true;
        if (hadGap) options.onReconnect?.();
      } else {
        console.log(`${prefix} open attempt=${n} lastSeq=${options.lastSeq?.() ?? 0}`);
        setState({ status: 'open', lastError: null, failures: 0 });
      }
    };

    const onError = (error: StreamError) => {
      if (stopped) return;
      if (error.code === SSE_UNAUTHORIZED) {
        console.warn(`${prefix} 401 attempt=${n} tag=${tag}`);
        if (options.refreshToken) {
          // Shared with every other 401 of the page (the refresh is single-flight); awaited before the next wait.
          refresh ??= options.refreshToken().catch(() => null);
        } else {
          console.warn(`${prefix} 401 no handler, will retry tag=${tag}`);
        }
        return;
      }
      console.warn(`${prefix} error attempt=${n} tag=${tag}`, error.message);
      setState({ status: 'error', lastError: error.message });
    };

    await openStream({
      url: options.url,
      token,
      signal: signal.signal,
      lastEventId,
      onMessage: (message) => {
        if (stopped) return;
        if (!served) {
          served = true;
          counter = 0;
        }
        options.onMessage(message);
      },
      onOpen,
      onError,
    });
    if (controller === signal) controller = null;
    if (stopped) return;

    if (refresh) {
      const fresh = await refresh;
      if (stopped) return;
      if (!fresh) {
        console.warn(`${prefix} refresh returned null, stopping tag=${tag}`);
        stopped = true;
        setState({ status: 'error', lastError: SESSION_EXPIRED });
        return;
      }
      console.log(`${prefix} token refreshed, reconnecting tag=${tag}`);
    }

    let k: number;
    if (isCoaching) {
      console.log(`${prefix} disconnected attempt=${counter} tag=${tag}`);
      k = counter;
    } else {
      counter += 1;
      console.log(`${prefix} disconnected attempt=${n} lastSeq=${options.lastSeq?.() ?? 0} tag=${tag}`);
      k = counter - 1;
    }
    const wait = reconnectDelayMs(k, random);
    setState({ status: 'reconnecting', retryInMs: wait, failures: opened ? state.failures : state.failures + 1 });
    schedule(wait);
  }

  void attempt();

  return () => {
    stopped = true;
    controller?.abort();
    controller = null;
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  };
}
