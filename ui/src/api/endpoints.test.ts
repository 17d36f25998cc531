import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { authStore } from '../session';
import { json, stubFetch, text } from '../testing';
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
  it('hands back the last answer’s data for the same text, and reads a changed or failed answer afresh', async () => {
    let answer = () => json({ sessions: [{ botId: 'b-1', title: 'Demo' }] });
    stubFetch(() => answer());
    const read = (orgId: string) => new QueryClient().fetchQuery(historyOptions(orgId));

    const first = await read('org-1');
    expect(await read('org-1')).toBe(first);
    // Another workspace's answer is its own, even when the text is the same.
    expect(await read('org-2')).not.toBe(first);

    answer = () => json({ sessions: [{ botId: 'b-1', title: 'Demo, renamed' }] });
    expect(await read('org-1')).toEqual({ sessions: [{ botId: 'b-1', title: 'Demo, renamed' }] });
    answer = () => text('busy', 503);
    await expect(new QueryClient({ defaultOptions: { queries: { retry: false } } }).fetchQuery(historyOptions('org-1'))).rejects.toThrow(
      'API 503',
    );
  });
});
