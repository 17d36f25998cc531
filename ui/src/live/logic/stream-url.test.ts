import { describe, expect, it } from 'vitest';
import { liveStreamUrl, streamErrorKey, streamLogTag } from './stream-url';

describe('live stream addresses', () => {
  it('encodes the meeting id and the workspace', () => {
    expect(liveStreamUrl('https://api.example', 'abc:d@e', 'org 1&x', 'transcript')).toBe(
      'https://api.example/live-session/abc%3Ad%40e/stream/transcript?organizationId=org+1%26x',
    );
    // An id that would change the path is no meeting id: no address is made for it.
    expect(() => liveStreamUrl('https://api.example', '../x', 'o', 'coaching')).toThrow('Not a meeting id');
  });

  it('keys error reports by the address without its query', () => {
    expect(streamErrorKey('https://api.example/live-session/a/stream/coaching?organizationId=o')).toBe(
      'sse:https://api.example/live-session/a/stream/coaching',
    );
  });

  it('tags diagnostics with the first 8 characters of the meeting id', () => {
    expect(streamLogTag('coaching', 'evt_1234567890')).toBe('coaching/evt_1234');
  });
});
