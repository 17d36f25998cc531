import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setErrorReporter } from '../reporting';
import type { SseMessage } from '../host';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { type ConnectionLoopOptions, startConnectionLoop, type StreamState } from './connection-loop';
import type { LiveStreamKind } from './logic/stream-url';
import { openRelayStream } from './relay-stream';
import { forgetReportedStreams, installStreamErrorReporting } from './stream-error-reporting';
import { fakeRelay, message, type RelayOutcome } from './testing/fake-relay';

const BASE = 'http://127.0.0.1:4010/live-session/evt_1234567/stream';
const url = (kind: LiveStreamKind) => `${BASE}/${kind}?organizationId=org-1`;
const FAIL: RelayOutcome = { fail: 'SSE request failed: 503 Service Unavailable' };
const UNAUTHORIZED: RelayOutcome = { fail: 'SSE_UNAUTHORIZED' };
/** Opens and ends at once without an event: a server that accepts and drops every connection. */
const OPEN_THEN_END: RelayOutcome = {};
/** Opens, serves an event, and ends. */
const SERVED_THEN_END: RelayOutcome = { messages: [message('transcript.chunk', { chunkSeq: 1 })] };

let host: FakeHost;
let lines: string[];
const stops: (() => void)[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  lines = [];
  const record = (...args: unknown[]) => lines.push(args.map(String).join(' '));
  vi.spyOn(console, 'log').mockImplementation(record);
  vi.spyOn(console, 'warn').mockImplementation(record);
});

afterEach(() => {
  for (const stop of stops.splice(0)) stop();
  uninstallFakeHost();
  setErrorReporter(null);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function start(kind: LiveStreamKind, script: (index: number) => RelayOutcome, options: Partial<ConnectionLoopOptions> = {}) {
  const relay = fakeRelay(host, script);
  const states: StreamState[] = [];
  const token = 'tok-1';
  let lastSeq = 0;
  const stop = startConnectionLoop({
    kind,
    url: url(kind),
    tag: `${kind}/evt_1234`,
    getToken: () => token,
    lastSeq: kind === 'transcript' ? () => lastSeq : undefined,
    onMessage: (m: SseMessage) => {
      lastSeq = Math.max(lastSeq, (JSON.parse(m.data) as { chunkSeq: number }).chunkSeq);
    },
    onState: (s) => states.push(s),
    openStream: openRelayStream,
    random: () => 0,
    ...options,
  });
  stops.push(stop);
  return { relay, states, stop };
}

async function untilConnects(relay: ReturnType<typeof fakeRelay>, count: number) {
  for (let i = 0; i < 1000 && relay.connects.length < count; i++) await vi.advanceTimersByTimeAsync(100);
}

describe('reconnect waits', () => {
  it.each<[string, LiveStreamKind, (i: number) => RelayOutcome, number[]]>([
    ['coaching, nothing ever opens', 'coaching', () => FAIL, [3000, 6000, 12000, 15000, 15000]],
    ['transcript, nothing ever opens', 'transcript', () => FAIL, [1500, 3000, 6000, 12000, 15000]],
    ['coaching, a stream that served ended', 'coaching', (i) => (i === 0 ? SERVED_THEN_END : FAIL), [1500, 3000, 6000, 12000, 15000]],
    ['transcript, a stream that served ended', 'transcript', (i) => (i === 0 ? SERVED_THEN_END : FAIL), [1500, 3000, 6000, 12000, 15000]],
    // Opening alone is no success: each open-and-close waits longer, as failures do.
    ['coaching, every stream opens and closes at once', 'coaching', () => OPEN_THEN_END, [3000, 6000, 12000, 15000, 15000]],
    ['transcript, every stream opens and closes at once', 'transcript', () => OPEN_THEN_END, [1500, 3000, 6000, 12000, 15000]],
  ])('%s', async (_, kind, script, waits) => {
    const { relay } = start(kind, script);
    await untilConnects(relay, 6);
    expect(relay.waits().slice(0, 5)).toEqual(waits);
  });

  it.each<[LiveStreamKind, number]>([
    ['coaching', 3499],
    ['transcript', 1999],
  ])('the first %s retry adds up to 499 ms of jitter', async (kind, wait) => {
    const { relay } = start(kind, () => FAIL, { random: () => 0.9999 });
    await untilConnects(relay, 2);
    expect(relay.waits()).toEqual([wait]);
  });

  it('waits for a token without counting an attempt', async () => {
    let token: string | null = null;
    const { relay } = start('coaching', () => FAIL, { getToken: () => token });
    await vi.advanceTimersByTimeAsync(2000);
    expect(relay.connects).toHaveLength(0);
    token = 'late';
    await untilConnects(relay, 2);
    expect(relay.connects[0].token).toBe('late');
    expect(relay.waits()).toEqual([3000]);
  });
});

describe('connection loop', () => {
  it('goes through its statuses and calls on-reconnect after a failed attempt and after a drop', async () => {
    const onReconnect = vi.fn();
    const { relay, states } = start('coaching', (i) => [FAIL, SERVED_THEN_END][i] ?? { hold: true }, { onReconnect });
    await untilConnects(relay, 3);
    expect(states.slice(0, 7)).toEqual([
      { status: 'connecting', lastError: null, retryInMs: null, failures: 0 },
      { status: 'error', lastError: FAIL.fail, retryInMs: null, failures: 0 },
      // The wait is told while it runs, and a failure that never opened counts; an open clears the count.
      { status: 'reconnecting', lastError: FAIL.fail, retryInMs: 3000, failures: 1 },
      { status: 'reconnecting', lastError: FAIL.fail, retryInMs: null, failures: 1 },
      { status: 'open', lastError: null, retryInMs: null, failures: 0 },
      { status: 'reconnecting', lastError: null, retryInMs: 1500, failures: 0 },
      { status: 'connecting', lastError: null, retryInMs: null, failures: 0 },
    ]);
    await vi.advanceTimersByTimeAsync(0);
    expect(onReconnect).toHaveBeenCalledTimes(2);
  });

  it('calls on-reconnect when a coaching stream that was open comes back at its first attempt', async () => {
    // Tips sent while the stream was down are not replayed: the page must read them again even though the attempt
    // counter started over when the first stream served.
    const onReconnect = vi.fn();
    const { relay } = start('coaching', (i) => (i === 0 ? SERVED_THEN_END : { hold: true }), { onReconnect });
    await untilConnects(relay, 2);
    await vi.advanceTimersByTimeAsync(0);
    expect(lines).toContain('[sse:coaching] open attempt=1 wasReconnect=false');
    expect(onReconnect).toHaveBeenCalledTimes(1);
  });

  it.each<LiveStreamKind>(['coaching', 'transcript'])('%s: a 401 refreshes the token and reconnects with it', async (kind) => {
    const refreshed = { token: 'tok-1' };
    const refreshToken = vi.fn(async () => (refreshed.token = 'tok-2'));
    const { relay, states } = start(kind, (i) => (i === 0 ? UNAUTHORIZED : { hold: true }), {
      refreshToken,
      getToken: () => refreshed.token,
    });
    await untilConnects(relay, 2);
    expect(relay.connects.map((c) => c.token)).toEqual(['tok-1', 'tok-2']);
    expect(refreshToken).toHaveBeenCalledTimes(1);
    expect(states.at(-1)).toMatchObject({ status: 'open', lastError: null });
    expect(lines).toContain(`[sse:${kind}] 401 attempt=1 tag=${kind}/evt_1234`);
    expect(lines).toContain(`[sse:${kind}] token refreshed, reconnecting tag=${kind}/evt_1234`);
  });

  it.each<LiveStreamKind>(['coaching', 'transcript'])('%s: a 401 without a token back stops for good', async (kind) => {
    const { relay, states } = start(kind, () => UNAUTHORIZED, { refreshToken: async () => null });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(relay.connects).toHaveLength(1);
    expect(states.at(-1)).toMatchObject({ status: 'error', lastError: 'session_expired' });
    expect(lines).toContain(`[sse:${kind}] refresh returned null, stopping tag=${kind}/evt_1234`);
  });

  it('retries a 401 with back-off when it has no way to refresh', async () => {
    const { relay, states } = start('coaching', () => UNAUTHORIZED);
    await untilConnects(relay, 3);
    expect(relay.connects.map((c) => c.token)).toEqual(['tok-1', 'tok-1', 'tok-1']);
    expect(states.some((s) => s.lastError === 'session_expired')).toBe(false);
    expect(lines).toContain('[sse:coaching] 401 no handler, will retry tag=coaching/evt_1234');
  });

  it('stops: an open stream is disconnected and a pending wait never fires', async () => {
    const held = start('transcript', () => ({ hold: true }));
    await untilConnects(held.relay, 1);
    held.stop();
    await vi.advanceTimersByTimeAsync(0);
    expect(host.callsTo('sse_disconnect')).toEqual([{ streamId: held.relay.connects[0].streamId }]);

    const waiting = start('coaching', () => FAIL);
    await untilConnects(waiting.relay, 1);
    waiting.stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(waiting.relay.connects).toHaveLength(1);
  });

  it('reports ten failed connects once, and again after an open', async () => {
    forgetReportedStreams();
    const reports = vi.fn();
    setErrorReporter(reports);
    const uninstall = installStreamErrorReporting();
    try {
      const { relay } = start('transcript', (i) => (i === 10 ? OPEN_THEN_END : FAIL));
      await untilConnects(relay, 10);
      await vi.advanceTimersByTimeAsync(0);
      expect(reports).toHaveBeenCalledTimes(1);
      expect(reports.mock.calls[0][0]).toMatchObject({ message: FAIL.fail });
      expect(reports.mock.calls[0][1]).toEqual({ source: 'sse', sse_url: `${BASE}/transcript` });

      await untilConnects(relay, 12);
      await vi.advanceTimersByTimeAsync(0);
      expect(reports).toHaveBeenCalledTimes(2);
    } finally {
      uninstall();
    }
  });
});

describe('diagnostics', () => {
  it('coaching: attempts, failure, open and disconnection lines', async () => {
    const { relay } = start('coaching', (i) => [{ fail: 'boom' }, SERVED_THEN_END][i] ?? { hold: true });
    await untilConnects(relay, 3);
    expect(lines).toEqual([
      '[sse:coaching] connect attempt=1',
      '[sse:coaching] error attempt=1 tag=coaching/evt_1234 boom',
      '[sse:coaching] disconnected attempt=1 tag=coaching/evt_1234',
      '[sse:coaching] reconnect attempt=2',
      '[sse:coaching] open attempt=2 wasReconnect=true',
      '[sse:coaching] disconnected attempt=0 tag=coaching/evt_1234',
      '[sse:coaching] connect attempt=1',
      '[sse:coaching] open attempt=1 wasReconnect=false',
    ]);
  });

  it('transcript: lines carry the resume point', async () => {
    const chunk = message('transcript.chunk', { chunkSeq: 5 });
    const { relay } = start('transcript', (i) => [{ fail: 'boom' }, { messages: [chunk] }][i] ?? { hold: true });
    await untilConnects(relay, 3);
    expect(lines).toEqual([
      '[sse:transcript] connect attempt=1 lastSeq=0',
      '[sse:transcript] error attempt=1 tag=transcript/evt_1234 boom',
      '[sse:transcript] disconnected attempt=1 lastSeq=0 tag=transcript/evt_1234',
      '[sse:transcript] connect attempt=2 lastSeq=0',
      '[sse:transcript] open attempt=2 lastSeq=0',
      '[sse:transcript] disconnected attempt=2 lastSeq=5 tag=transcript/evt_1234',
      '[sse:transcript] reconnect attempt=2 lastSeq=5',
      '[sse:transcript] open attempt=2 lastSeq=5',
    ]);
    expect(relay.connects.map((c) => c.lastEventId)).toEqual(['0', '0', '5']);
  });
});
