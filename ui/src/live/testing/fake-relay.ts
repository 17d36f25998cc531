import type { SseMessage } from '../../host';
import type { FakeHost } from '../../host/testing';

/** What the relay does for one "sse_connect". */
export type RelayOutcome =
  /** The request fails before any open: one error event (e.g. "SSE_UNAUTHORIZED"). */
  | { fail: string }
  /** The stream opens, delivers its messages, and the server ends it (or, with `hold`, keeps it until cancelled). */
  | { messages?: SseMessage[]; hold?: boolean };

export interface ConnectCall {
  streamId: string;
  url: string;
  token: string;
  lastEventId: string | null;
  /** Fake-clock time of the call. */
  at: number;
}

/**
 * Makes the fake host behave like the relay: each "sse_connect" plays the outcome the script gives for that
 * attempt (by index), emitting the stream's events in the relay's order and replying only when the stream is
 * over. "sse_disconnect" ends a held stream with "close".
 */
export function fakeRelay(host: FakeHost, script: (index: number, call: ConnectCall) => RelayOutcome) {
  const connects: ConnectCall[] = [];
  const held = new Map<string, () => void>();

  host.handle('sse_connect', (args) => {
    const call: ConnectCall = {
      streamId: String(args.streamId),
      url: String(args.url),
      token: String(args.token),
      lastEventId: (args.lastEventId as string | null | undefined) ?? null,
      at: Date.now(),
    };
    connects.push(call);
    const outcome = script(connects.length - 1, call);
    const name = (suffix: string) => `sse:${call.streamId}:${suffix}`;
    if ('fail' in outcome) {
      host.emit(name('error'), outcome.fail);
      return null;
    }
    host.emit(name('open'), null);
    for (const message of outcome.messages ?? []) host.emit(name('message'), message);
    if (!outcome.hold) {
      host.emit(name('close'), null);
      return null;
    }
    return new Promise<null>((resolve) => {
      held.set(call.streamId, () => {
        host.emit(name('close'), null);
        resolve(null);
      });
    });
  });

  host.handle('sse_disconnect', (args) => {
    const streamId = String(args.streamId);
    held.get(streamId)?.();
    held.delete(streamId);
    return null;
  });

  return {
    connects,
    /** Deliver a message on a held stream. */
    send(streamId: string, message: SseMessage) {
      host.emit(`sse:${streamId}:message`, message);
    },
    /** The server ends a held stream. */
    end(streamId: string) {
      held.get(streamId)?.();
      held.delete(streamId);
    },
    /** Waits between consecutive connects, in fake-clock milliseconds. */
    waits(): number[] {
      return connects.slice(1).map((c, i) => c.at - connects[i].at);
    },
  };
}

export function message(event: string, data: unknown, id: string | null = null): SseMessage {
  return { id, event, data: JSON.stringify(data) };
}
