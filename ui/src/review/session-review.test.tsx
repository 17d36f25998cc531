import { QueryClientProvider } from '@tanstack/react-query';
import { renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { authStore } from '../session';
import { json, settle, stubFetch, testQueryClient, text, type FetchCall } from '../testing';
import { useSessionReview } from './session-review';

const refresh = vi.hoisted(() => vi.fn<() => Promise<string | null>>());
vi.mock('../session', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../session')>()),
  refreshAccessToken: refresh,
}));

const URL = 'http://127.0.0.1:4010/live-session/evt%3A1/session-review?organizationId=org-1';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  // The host's settings name the service the review is read from.
  installFakeHost({ config: { apiBaseUrl: 'http://127.0.0.1:4010' } });
  authStore.reset();
  authStore.setAccessToken('tok');
  refresh.mockReset();
});

afterEach(() => {
  uninstallFakeHost();
  authStore.reset();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function renderReview(route: (call: FetchCall) => Response, enabled = true) {
  const calls = stubFetch(route);
  const client = testQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const hook = renderHook(() => useSessionReview('evt:1', 'org-1', { enabled }), { wrapper });
  return { calls, ...hook };
}

const finished = { analysis: { status: 'completed' }, summary: { status: 'completed', chapters: [] } };
const writing = { analysis: null, summary: { status: 'pending' } };

describe('useSessionReview', () => {
  it.each([
    ['a failure status', () => text('boom', 500), 'session-review failed: 500'],
    ['a body that is not JSON', () => text('<html>', 200), `session-review returned non-JSON from ${URL}`],
  ])('words %s and tries once more before failing', async (_why, answer, message) => {
    const { result, calls } = renderReview(answer);
    await settle(2_000);
    expect(result.current.error?.message).toBe(message);
    expect(calls).toHaveLength(2);
  });

  it('sends only the bearer token and, after a 401, retries once with the refreshed token', async () => {
    refresh.mockResolvedValue('fresh');
    const { result, calls } = renderReview((call) =>
      call.headers.get('Authorization') === 'Bearer fresh' ? json(finished) : text('', 401),
    );
    await settle();
    expect(result.current.data?.analysis?.status).toBe('completed');
    expect(calls.map((c) => [c.url, [...c.headers.keys()]])).toEqual([
      [URL, ['authorization']],
      [URL, ['authorization']],
    ]);
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it('polls every 15 s until the analysis and the summary are final, then stops', async () => {
    let answer: unknown = writing;
    const { result, calls } = renderReview(() => json(answer));
    await settle();
    await settle(30_000);
    expect(calls).toHaveLength(3);
    expect(result.current.data?.summary.status).toBe('pending');

    answer = finished;
    await settle(75_000);
    expect(calls).toHaveLength(4);
    expect(result.current.data?.summary.status).toBe('completed');
  });

  it('keeps polling a review that never finishes only up to 40 answers', async () => {
    const { calls } = renderReview(() => json(writing));
    await settle();
    await settle(45 * 15_000);
    expect(calls).toHaveLength(40);
  });

  it('reads nothing while neither post-call tab is shown', async () => {
    const { calls } = renderReview(() => json(finished), false);
    await settle(30_000);
    expect(calls).toHaveLength(0);
  });
});
