import { focusManager, type QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { authStore } from '../session';
import { setSessionToken } from '../session/testing';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { json, stubFetch, testQueryClient, text } from '../testing';
import { type CoachingHistoryOptions, useCoachingHistory } from './use-coaching-history';

const PATH = '/live-session/evt-1/coaching/history?organizationId=org-1';

let client: QueryClient;

beforeEach(() => {
  installFakeHost();
  authStore.reset();
  setSessionToken('tok-1');
  client = testQueryClient();
});

afterEach(() => {
  focusManager.setFocused(undefined);
  uninstallFakeHost();
  authStore.reset();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function render(options: CoachingHistoryOptions = {}) {
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return renderHook(() => useCoachingHistory('evt-1', { organizationId: 'org-1', ...options }), { wrapper });
}

describe('useCoachingHistory', () => {
  it('reads the history on each screen that shows it, maps it to turns, and again on demand but not on focus', async () => {
    const calls = stubFetch(() =>
      json({ items: [{ kind: 'ask.answered', askId: '7', hint: 'Yes', createdAt: 'T1' }, { kind: 'auto.hint', hint: 'Tip', createdAt: 'T0' }] }),
    );
    const first = render();
    await waitFor(() => expect(first.result.current.turns.map((t) => t.id)).toEqual(['ask-7', 'hist_T0']));
    expect(calls.map((c) => c.url)).toEqual([`http://127.0.0.1:4010${PATH}`]);

    // Tips that came while the seller was on another screen are only in the history: a screen that mounts for
    // the meeting (the live page again, the widget) reads it afresh.
    render();
    await waitFor(() => expect(calls).toHaveLength(2));
    // The window losing and regaining focus the way the query library hears it reads nothing.
    act(() => {
      focusManager.setFocused(false);
      focusManager.setFocused(true);
    });
    await new Promise((r) => setTimeout(r, 20));
    expect(calls).toHaveLength(2);

    first.result.current.refetch();
    await waitFor(() => expect(calls).toHaveLength(3));
  });

  it.each([
    ['a token', {}, false],
    ['a workspace', { organizationId: null }, true],
    ['being enabled', { enabled: false }, true],
  ])('does not read without %s', async (_, options, signedIn) => {
    if (!signedIn) setSessionToken(null);
    const calls = stubFetch(() => json({ items: [] }));
    const { result } = render(options);
    await new Promise((r) => setTimeout(r, 20));
    expect(calls).toHaveLength(0);
    expect(result.current.turns).toEqual([]);
  });

  it('has no turns when the read fails', async () => {
    stubFetch(() => text('down', 500));
    const { result } = render();
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(result.current.turns).toEqual([]);
  });
});
