import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { authStore, sessionRecords } from '../session';
import { json, stubFetch } from '../testing';
import { askCoach, coachingHistoryOptions, sessionContextOptions } from './endpoints';
import { isMeetingId, liveSessionPath } from './meeting-id';
import { reviewPath } from './api-request';

describe('isMeetingId', () => {
  it.each([
    ['the service form', 'evt_discovery_acme', true],
    ['dots inside', 'call.2026.12', true],
    ['base64-like', 'AAMk+x=:y@z', true],
    ['dots alone', '..', false],
    ['one dot', '.', false],
    ['up a level', '../auth/me', false],
    ['a slash', 'a/b', false],
    ['a backslash', 'a\\b', false],
    ['an escape', 'a%2Fb', false],
    ['a query', 'a?x=1', false],
    ['a fragment', 'a#b', false],
    ['white space', 'a b', false],
    ['empty', '', false],
    ['too long', 'a'.repeat(257), false],
    ['not a string', 42, false],
  ])('%s: %s', (_why, id, expected) => {
    expect(isMeetingId(id)).toBe(expected);
  });
});

describe('service paths of a meeting', () => {
  const API = 'http://127.0.0.1:4010';
  let calls: ReturnType<typeof stubFetch>;

  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    sessionRecords.forgetCredentialStoreState();
    installFakeHost({ credentialStore: false });
    authStore.reset();
    calls = stubFetch(() => json({}));
  });

  afterEach(() => {
    uninstallFakeHost();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  const reads = {
    'session context': (id: string) => sessionContextOptions(id, 'o1').queryFn!({} as never),
    'coaching history': (id: string) => coachingHistoryOptions(id, 'o1').queryFn!({} as never),
    ask: (id: string) => askCoach(id, 'o1', 'How did I do?'),
  };

  it.each(Object.entries(reads))('%s: the id is one encoded segment', async (_name, read) => {
    await read('a:b@c');
    expect(calls).toHaveLength(1);
    expect(calls[0].url.startsWith(`${API}/live-session/a%3Ab%40c/`)).toBe(true);
  });

  it.each(Object.entries(reads))('%s: an id that would leave the meeting sends nothing', async (_name, read) => {
    for (const id of ['..', '../../auth/me', 'a/b', 'x?organizationId=other']) {
      const run = async () => {
        await read(id);
      };
      await expect(run()).rejects.toThrow('Not a meeting id');
    }
    expect(calls).toHaveLength(0);
  });

  it('the review form and the stream relay build the same path', () => {
    expect(reviewPath('a:b', '/session-review')).toBe(`${liveSessionPath('a:b')}/session-review`);
    expect(() => reviewPath('..', '/session-review')).toThrow('Not a meeting id');
  });
});
