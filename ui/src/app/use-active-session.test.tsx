import { focusManager, QueryClientProvider } from '@tanstack/react-query';
import { renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { authStore } from '../session';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { json, settle, stubFetch, testQueryClient } from '../testing';
import { useActiveSession, useActiveSessionAnswer } from './use-active-session';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  installFakeHost();
  authStore.reset();
  authStore.setAccessToken('tok');
  authStore.setWorkspaces([{ organizationId: 'org-1', name: 'Northwind', slug: null, roleTitle: 'Member' }], 'org-1');
});

afterEach(() => {
  focusManager.setFocused(undefined);
  uninstallFakeHost();
  authStore.reset();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('useActiveSession', () => {
  it.each([
    ['the window is shown', true],
    ['the window is hidden in the tray', false],
  ])('polls every 15 s while %s', async (_why, focused) => {
    focusManager.setFocused(focused);
    const calls = stubFetch(() => json({ active: { calendarEventId: 'evt-1' } }));
    const client = testQueryClient();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const { result } = renderHook(() => useActiveSession(), { wrapper });
    await settle();
    expect(result.current?.calendarEventId).toBe('evt-1');

    await settle(30_000);
    expect(calls.map((c) => c.url)).toEqual(
      Array(3).fill('http://127.0.0.1:4010/live-session/active?organizationId=org-1'),
    );
  });

  it('keeps the last answer when a poll fails, and knows nothing before the first answer', async () => {
    let reads = 0;
    stubFetch(() => {
      reads += 1;
      return reads === 1 ? json({ active: { calendarEventId: 'evt-1' } }) : json({ message: 'down' }, 503);
    });
    const client = testQueryClient();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const { result } = renderHook(() => useActiveSessionAnswer(), { wrapper });
    expect(result.current).toEqual({ active: null, known: false });
    await settle();
    expect(result.current.active?.calendarEventId).toBe('evt-1');

    // A failed read does not end the call: the update flow would start downloading in the middle of it.
    await settle(15_000);
    await settle(1_000); // the failed read's body is read and its error lands
    expect(reads).toBe(2);
    expect(result.current).toEqual({ active: expect.objectContaining({ calendarEventId: 'evt-1' }), known: true });
  });
});
