import { afterEach, describe, expect, it, vi } from 'vitest';
import { json, stubFetch, text } from '../testing';
import { reviewRequest, reviewUrl } from './review-request';

afterEach(() => vi.unstubAllGlobals());

describe('review form', () => {
  it('percent-encodes both identifiers', () => {
    expect(reviewUrl('https://api.x', 'cal:1@x', '/session-review', 'org&2')).toBe(
      'https://api.x/live-session/cal%3A1%40x/session-review?organizationId=org%262',
    );
    expect(() => reviewUrl('https://api.x', 'cal/1 ?', '/session-review')).toThrow('Not a meeting id');
    expect(reviewUrl('https://api.x', 'c1', '/summary/share')).toBe('https://api.x/live-session/c1/summary/share');
  });

  it('sends only the bearer on reads, adds Content-Type on writes, and retries once after a refresh', async () => {
    const calls = stubFetch((call) =>
      call.headers.get('Authorization') === 'Bearer new' ? json({ ok: true }) : text('', 401),
    );
    const onUnauthorized = vi.fn(async () => 'new');
    const request = { apiBaseUrl: 'https://api.x', accessToken: 'old', onUnauthorized };

    const read = await reviewRequest(request, 'https://api.x/live-session/c1/session-review?organizationId=o');
    expect(read.status).toBe(200);
    expect([...calls[0].headers.keys()]).toEqual(['authorization']);

    await reviewRequest(request, 'https://api.x/live-session/c1/summary/share', { method: 'POST', body: '{}' });
    expect(calls[2].headers.get('Content-Type')).toBe('application/json');
    expect(calls[2].headers.get('X-Halvern-Source')).toBeNull();
    expect(onUnauthorized).toHaveBeenCalledTimes(2);
    expect(calls).toHaveLength(4);
  });
});
