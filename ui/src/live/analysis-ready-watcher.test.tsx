import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { authStore } from '../session';
import { setSessionToken } from '../session/testing';
import { settle } from '../testing';
import { useAnalysisReadyWatcher } from './analysis-ready-watcher';
import { fakeRelay, message } from './testing/fake-relay';

let host: FakeHost;

beforeEach(() => {
  authStore.reset();
  vi.useFakeTimers();
  host = installFakeHost();
  setSessionToken('tok-1');
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  uninstallFakeHost();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function render() {
  const relay = fakeRelay(host, () => ({ hold: true }));
  const hook = renderHook(
    ({ active }: { active: string | null }) => useAnalysisReadyWatcher(active, 'org-1', { random: () => 0 }),
    { initialProps: { active: 'evt-a' as string | null } },
  );
  const streamsOpen = () => relay.connects.length - host.callsTo('sse_disconnect').length;
  return { relay, hook, streamsOpen };
}

describe('analysis-ready watcher', () => {
  it('holds the meeting after the session ends, until its analysis is ready, and does not follow it again', async () => {
    const { relay, hook, streamsOpen } = render();
    await settle();
    expect(relay.connects.map((c) => c.url)).toEqual([
      'http://127.0.0.1:4010/live-session/evt-a/stream/coaching?organizationId=org-1',
    ]);

    hook.rerender({ active: null });
    await settle(60_000);
    expect(hook.result.current).toBe('evt-a');
    expect(streamsOpen()).toBe(1);

    hook.rerender({ active: 'evt-a' });
    act(() => {
      relay.send(relay.connects[0].streamId, message('coaching.turn', { source: 'auto', suggestionText: 'x' }));
      relay.send(relay.connects[0].streamId, message('analysis.ready', {}));
    });
    await settle(60_000);
    expect(hook.result.current).toBeNull();
    expect(streamsOpen()).toBe(0);
    expect(relay.connects).toHaveLength(1);
  });

  it('moves to another meeting that becomes active', async () => {
    const { relay, hook, streamsOpen } = render();
    await settle();
    hook.rerender({ active: 'evt-b' });
    await settle();
    expect(hook.result.current).toBe('evt-b');
    expect(relay.connects.map((c) => c.url.split('/')[4])).toEqual(['evt-a', 'evt-b']);
    expect(streamsOpen()).toBe(1);
  });

  it('takes the meeting id from the event when it has one', async () => {
    const { relay, hook } = render();
    await settle();
    hook.rerender({ active: 'evt-b' });
    await settle();
    act(() => relay.send(relay.connects[1].streamId, message('analysis.ready', { calendarEventId: 'evt-b' })));
    await settle();
    hook.rerender({ active: 'evt-a' });
    await settle();
    hook.rerender({ active: 'evt-b' });
    await settle();
    // evt-a is watched again (its analysis never came); evt-b is not followed again.
    expect(relay.connects.map((c) => c.url.split('/')[4])).toEqual(['evt-a', 'evt-b', 'evt-a']);
    expect(hook.result.current).toBe('evt-a');
  });
});
