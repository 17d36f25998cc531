import { focusManager, QueryClientProvider, useQuery } from '@tanstack/react-query';
import { renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { activeSessionOptions } from '../api';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { authStore } from '../session';
import { json, settle, stubFetch, testQueryClient } from '../testing';
import { useUsageSummary } from './usage-ring';

// The live-minutes ring is read again as the day goes on: every 5 minutes while the window is shown, and when a
// call ends (the minutes it used are gone).

let live: string | null = 'evt-1';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  installFakeHost();
  authStore.reset();
  authStore.setAccessToken('tok');
  authStore.setWorkspaces([{ organizationId: 'org-1', name: 'Northwind', slug: null, roleTitle: 'Member' }], 'org-1');
  authStore.setBootstrapped();
  live = 'evt-1';
});

afterEach(() => {
  focusManager.setFocused(undefined);
  uninstallFakeHost();
  authStore.reset();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function renderUsage() {
  let remaining = 300;
  const calls = stubFetch((call) => {
    if (call.url.includes('/usage')) {
      remaining -= 10;
      return json({ liveSession: { minutesAllocated: 600, minutesUsed: 600 - remaining, minutesRemaining: remaining } });
    }
    return json({ active: live ? { calendarEventId: live } : null });
  });
  const client = testQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  // The frame's own poll of the active session, which the ring only watches.
  const { result } = renderHook(
    () => {
      useQuery(activeSessionOptions('org-1'));
      return useUsageSummary();
    },
    { wrapper },
  );
  const usageReads = () => calls.filter((c) => c.url.includes('/usage')).length;
  return { result, usageReads };
}

describe('useUsageSummary', () => {
  it('reads the minutes again every 5 minutes while the window is shown, and not while it is hidden', async () => {
    focusManager.setFocused(true);
    const { usageReads } = renderUsage();
    await settle();
    expect(usageReads()).toBe(1);
    await settle(5 * 60_000);
    expect(usageReads()).toBe(2);
    focusManager.setFocused(false);
    await settle(10 * 60_000);
    expect(usageReads()).toBe(2);
  });

  it('reads them again when the call ends', async () => {
    focusManager.setFocused(true);
    const { usageReads } = renderUsage();
    await settle();
    expect(usageReads()).toBe(1);
    live = null;
    await settle(15_000);
    await settle(1_000);
    expect(usageReads()).toBe(2);
  });
});
