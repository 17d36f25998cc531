import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { authStore } from '../session';
import { setSessionToken } from '../session/testing';
import { settle } from '../testing';
import { fakeRelay, message, type RelayOutcome } from './testing/fake-relay';
import { type LiveCoachingOptions, useLiveCoaching } from './use-live-coaching';

let host: FakeHost;

beforeEach(() => {
  authStore.reset();
  vi.useFakeTimers();
  host = installFakeHost();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'debug').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  uninstallFakeHost();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function render(script: (index: number) => RelayOutcome, options: LiveCoachingOptions = {}) {
  setSessionToken('tok-1');
  const relay = fakeRelay(host, script);
  const hook = renderHook(
    ({ id }: { id: string }) => useLiveCoaching(id, { organizationId: 'org-1', random: () => 0, ...options }),
    { initialProps: { id: 'evt_1234567' } },
  );
  return { relay, hook };
}

const turn = { source: 'auto', generationId: 'g1', transcriptAnchorSeq: 4, suggestionText: 'Ask about budget' };

describe('useLiveCoaching', () => {
  it('turns the coaching stream into live state and ignores a turn replayed after a reconnect', async () => {
    const onReconnect = vi.fn();
    const onSessionEnded = vi.fn();
    const { relay, hook } = render(
      (i) =>
        [
          {
            messages: [
              message('coaching.buyers', { buyers: [{ name: 'Ann', compatibilityScore: 72 }] }),
              message('coaching.pending', { source: 'auto', generationId: 'g1', transcriptAnchorSeq: 4 }),
              message('coaching.delta', { delta: 'Ask about ', generationId: 'g1', transcriptAnchorSeq: 4 }),
              message('coaching.delta', { delta: 'budget', generationId: 'g1', transcriptAnchorSeq: 4 }),
            ],
            hold: true,
          },
          { fail: 'SSE request failed: 502 Bad Gateway' },
          { messages: [message('coaching.turn', turn), message('coaching.turn', turn), message('session.ended', null)], hold: true },
        ][i] ?? { hold: true },
      { onReconnect, onSessionEnded },
    );
    await settle();
    expect(hook.result.current).toMatchObject({
      status: 'open',
      turns: [],
      streamingTip: { id: 'streaming-g1' },
      buyers: [{ name: 'Ann', compatibilityScore: 72 }],
    });
    expect(hook.result.current.streamingTip?.liveText?.get()).toBe('Ask about budget');
    expect([...hook.result.current.pendingAnchorSeqs]).toEqual([4]);

    act(() => relay.end(relay.connects[0].streamId));
    await settle(1500 + 3000);
    expect(relay.connects).toHaveLength(3);
    expect(hook.result.current.turns.map((t) => t.id)).toEqual(['auto-g1-4']);
    expect(hook.result.current.streamingTip?.hint).toBe('Ask about budget');
    expect([...hook.result.current.pendingAnchorSeqs]).toEqual([]);
    expect(onReconnect).toHaveBeenCalledTimes(1);
    expect(onSessionEnded).toHaveBeenCalledTimes(1);
  });

  it('logs every event but the deltas under the coaching tag', async () => {
    const log = vi.mocked(console.log);
    render(() => ({
      messages: [message('coaching.delta', { delta: 'x', generationId: 'g' }), message('coaching.buyers', { buyers: [] })],
      hold: true,
    }));
    await settle();
    const eventLines = log.mock.calls.map((c) => String(c[0])).filter((l) => l.includes(' event='));
    expect(eventLines).toEqual(['[sse:coaching] event=coaching.buyers tag=coaching/evt_1234']);
  });

  it('draws the page when a tip starts and finishes, and only its live text for the deltas between', async () => {
    setSessionToken('tok-1');
    const relay = fakeRelay(host, () => ({ hold: true }));
    let renders = 0;
    const hook = renderHook(() => {
      renders += 1;
      return useLiveCoaching('evt_1234567', { organizationId: 'org-1', random: () => 0 });
    });
    await settle();
    const streamId = relay.connects[0].streamId;
    const delta = (text: string) => act(() => relay.send(streamId, message('coaching.delta', { delta: text, generationId: 'g1', transcriptAnchorSeq: 4 })));

    delta('Ask ');
    const tip = hook.result.current.streamingTip;
    expect(tip).toMatchObject({ id: 'streaming-g1', hint: 'Ask ' });
    const seen: string[] = [];
    tip?.liveText?.subscribe(() => seen.push(tip.liveText?.get() ?? ''));
    const before = renders;
    delta('about ');
    delta('budget');
    expect(renders).toBe(before);
    expect(hook.result.current.streamingTip).toBe(tip);
    expect(seen).toEqual(['Ask about ', 'Ask about budget']);

    act(() => relay.send(streamId, message('coaching.turn', turn)));
    expect(renders).toBe(before + 1);
    expect(hook.result.current.turns.map((t) => t.id)).toEqual(['auto-g1-4']);
    expect(hook.result.current.streamingTip).toMatchObject({ id: 'streaming-g1', hint: 'Ask about budget' });
  });

  it('starts afresh for another meeting in the same component', async () => {
    const { relay, hook } = render((i) => (i === 0 ? { messages: [message('coaching.turn', turn)], hold: true } : { hold: true }));
    await settle();
    expect(hook.result.current.turns).toHaveLength(1);

    hook.rerender({ id: 'evt_other' });
    expect(hook.result.current.turns).toEqual([]);
    await settle();
    expect(relay.connects[1].url).toContain('/live-session/evt_other/stream/coaching');
    act(() => relay.send(relay.connects[1].streamId, message('coaching.turn', turn)));
    expect(hook.result.current.turns.map((t) => t.id)).toEqual(['auto-g1-4']);
  });
});
