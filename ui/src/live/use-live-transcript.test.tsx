import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { authStore } from '../session';
import { setSessionToken } from '../session/testing';
import { settle } from '../testing';
import { fakeRelay, message, type RelayOutcome } from './testing/fake-relay';
import { useLiveTranscript } from './use-live-transcript';

let host: FakeHost;

beforeEach(() => {
  authStore.reset();
  vi.useFakeTimers();
  host = installFakeHost();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  uninstallFakeHost();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const chunk = (chunkSeq: number) =>
  message('transcript.chunk', { chunkSeq, speakerId: 's1', text: `line ${chunkSeq}`, startMs: chunkSeq * 1000 }, String(chunkSeq));

function render(script: (index: number) => RelayOutcome) {
  setSessionToken('tok-1');
  const relay = fakeRelay(host, script);
  const hook = renderHook(
    ({ id }: { id: string }) => useLiveTranscript(id, { organizationId: 'org-1', random: () => 0 }),
    { initialProps: { id: 'evt_1234567' } },
  );
  return { relay, hook };
}

const seqs = (hook: ReturnType<typeof render>['hook']) => hook.result.current.chunks.map((c) => c.chunkSeq);

describe('useLiveTranscript', () => {
  it('resumes after the last chunk and shows a replayed or late chunk once, in order', async () => {
    const { relay, hook } = render((i) => [{ messages: [chunk(40), chunk(41)] }, { hold: true }][i] ?? { hold: true });
    await settle();
    expect(seqs(hook)).toEqual([40, 41]);
    expect(hook.result.current.status).toBe('reconnecting');

    await settle(1500);
    expect(relay.connects.map((c) => c.lastEventId)).toEqual(['0', '41']);
    expect(relay.connects[1].url).toBe('http://127.0.0.1:4010/live-session/evt_1234567/stream/transcript?organizationId=org-1');
    // One task of the host's, as a batch relays them: merged and drawn after it.
    await act(async () => {
      for (const seq of [41, 42, 39]) relay.send(relay.connects[1].streamId, chunk(seq));
    });
    expect(seqs(hook)).toEqual([39, 40, 41, 42]);
    expect(hook.result.current.status).toBe('open');
  });

  it('ignores other transcript events and malformed payloads', async () => {
    const { hook } = render(() => ({
      messages: [chunk(1), message('transcript.partial', { chunkSeq: 2 }), { id: null, event: 'transcript.chunk', data: '{' }, chunk(3)],
      hold: true,
    }));
    await settle();
    expect(seqs(hook)).toEqual([1, 3]);
  });

  it('keeps its stream when only the token value changes, and uses the new token at the next attempt', async () => {
    const { relay } = render(() => ({ hold: true }));
    await settle();
    act(() => setSessionToken('tok-2'));
    await settle();
    expect(host.callsTo('sse_disconnect')).toHaveLength(0);

    act(() => relay.end(relay.connects[0].streamId));
    await settle(1500);
    expect(relay.connects.map((c) => c.token)).toEqual(['tok-1', 'tok-2']);
  });

  it('stops without a token and starts again when one comes back', async () => {
    const { relay, hook } = render(() => ({ hold: true }));
    await settle();
    act(() => setSessionToken(null));
    await settle(60_000);
    expect(host.callsTo('sse_disconnect')).toHaveLength(1);
    expect(relay.connects).toHaveLength(1);
    expect(hook.result.current.status).toBe('idle');

    act(() => setSessionToken('tok-3'));
    await settle();
    expect(relay.connects.map((c) => c.token)).toEqual(['tok-1', 'tok-3']);
  });

  it('starts afresh for another meeting in the same component', async () => {
    const { relay, hook } = render((i) => (i === 0 ? { messages: [chunk(7)], hold: true } : { hold: true }));
    await settle();
    expect(seqs(hook)).toEqual([7]);

    hook.rerender({ id: 'evt_other' });
    expect(seqs(hook)).toEqual([]);
    await settle();
    expect(relay.connects[1]).toMatchObject({ lastEventId: '0' });
    expect(relay.connects[1].url).toContain('/live-session/evt_other/stream/transcript');
    await act(async () => relay.send(relay.connects[1].streamId, chunk(7)));
    expect(seqs(hook)).toEqual([7]);
  });

  it('"Try again" starts a refused stream again at once, keeping the lines it had, and counts failures anew', async () => {
    const { relay, hook } = render((i) => (i === 0 ? { messages: [chunk(1)] } : i < 4 ? { fail: 'SSE request failed: 503' } : { hold: true }));
    await settle();
    // Dropped after one line, then refused until the service is called unreachable.
    for (const wait of [1500, 3000, 6000]) await settle(wait);
    expect(relay.connects).toHaveLength(4);
    expect(hook.result.current.failures).toBe(3);
    act(() => hook.result.current.retry());
    await settle();
    // No wait of the back-off: the fifth attempt runs now, resuming after the line it had.
    expect(relay.connects).toHaveLength(5);
    expect(relay.connects[4].lastEventId).toBe('1');
    expect(hook.result.current).toMatchObject({ status: 'open', failures: 0 });
    expect(seqs(hook)).toEqual([1]);
  });

  it('closes the stream on unmount', async () => {
    const { relay, hook } = render(() => ({ hold: true }));
    await settle();
    hook.unmount();
    await settle();
    expect(host.callsTo('sse_disconnect')).toEqual([{ streamId: relay.connects[0].streamId }]);
  });
});
