import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { authStore } from '../session';
import { json, stubFetch, text } from '../testing';
import type { HistoryResponse } from './types';
import { historyOptions } from './endpoints';

beforeEach(() => {
  installFakeHost({ windows: ['main'] });
  authStore.reset();
  authStore.setAccessToken('token');
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
});

describe('historyOptions', () => {
  it('keeps the cached history for an answer with the same text, and the rows alike for a changed one', async () => {
    const rows = [
      { botId: 'b-1', title: 'Demo' },
      { botId: 'b-2', title: 'Pricing' },
    ];
    let answer = () => json({ sessions: rows });
    stubFetch(() => answer());
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const poll = (orgId = 'org-1') => client.fetchQuery({ ...historyOptions(orgId), staleTime: 0 }) as Promise<HistoryResponse>;

    const first = await poll();
    expect(await poll()).toBe(first);
    // Another workspace's history is its own, even when the text is the same.
    expect(await poll('org-2')).not.toBe(first);

    answer = () => json({ sessions: [rows[0], { ...rows[1], title: 'Pricing, renamed' }] });
    const changed = await poll();
    expect(changed.sessions).toEqual([rows[0], { ...rows[1], title: 'Pricing, renamed' }]);
    expect(changed.sessions?.[0]).toBe(first.sessions?.[0]);
    // The history the cache now holds is the one a further same answer keeps.
    expect(await poll()).toBe(changed);

    answer = () => text('busy', 503);
    await expect(poll()).rejects.toThrow('API 503');
  });
});
