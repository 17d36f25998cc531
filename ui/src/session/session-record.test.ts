import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import {
  deviceTokenFor,
  readSessionRecord,
  recordSignIn,
  resetSessionRecord,
  SessionRecordStore,
  sessionRecords,
  updateSessionRecord,
} from './session-record';

const API = 'http://127.0.0.1:4010';
const FILE = 'session-127-0-0-1-4010.json';

function savedSession(host: FakeHost): Record<string, unknown> {
  return host.savedFiles.get(FILE)?.session as Record<string, unknown>;
}

let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  sessionRecords.forgetCredentialStoreState();
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  uninstallFakeHost();
  vi.restoreAllMocks();
});

describe('session record with a credential store', () => {
  it('keeps both tokens out of the file and reads them back', async () => {
    const host = installFakeHost();
    await recordSignIn('u1', 'device-secret', API);
    await updateSessionRecord({ cachedAccessToken: 'access-secret', cachedTokenExpiry: 5 });

    const fileText = JSON.stringify(host.savedFiles.get(FILE));
    expect(fileText).not.toContain('device-secret');
    expect(fileText).not.toContain('access-secret');
    expect(savedSession(host)).toMatchObject({ userId: 'u1', deviceTokenApiUrl: API, cachedTokenExpiry: 5 });
    expect([...host.secrets.values()].sort()).toEqual(['access-secret', 'device-secret']);

    expect(await readSessionRecord()).toMatchObject({
      deviceToken: 'device-secret',
      cachedAccessToken: 'access-secret',
      userId: 'u1',
    });
  });

  it('moves plain tokens of an older record into the credential store when read', async () => {
    const host = installFakeHost();
    host.seedFile(FILE, { session: { deviceToken: 'old-device', userId: 'u1', cachedAccessToken: null } });

    expect(deviceTokenFor(await readSessionRecord(), API)).toBe('old-device');
    // The move runs behind the read; the next operation waits for it.
    expect(deviceTokenFor(await readSessionRecord(), API)).toBe('old-device');
    expect(JSON.stringify(host.savedFiles.get(FILE))).not.toContain('old-device');
    expect([...host.secrets.values()]).toEqual(['old-device']);
  });

  it('removes the tokens from the credential store on reset', async () => {
    const host = installFakeHost();
    await recordSignIn('u1', 'device-secret', API);
    await updateSessionRecord({ cachedAccessToken: 'access-secret', userId: 'u1' });
    await resetSessionRecord();
    expect(host.secrets.size).toBe(0);
    expect(await readSessionRecord()).toMatchObject({ deviceToken: null, cachedAccessToken: null, userId: null });
  });

  it('keeps a reference it could not read instead of erasing the token', async () => {
    const host = installFakeHost();
    await recordSignIn('u1', 'device-secret', API);
    host.handle('secrets|get', () => {
      throw new Error('credential store refused access: locked');
    });
    await updateSessionRecord({ orgId: 'org-2' });
    host.forget('secrets|get').handle('secrets|get', (a) => host.secrets.get(String(a.key)) ?? null);
    expect(deviceTokenFor(await readSessionRecord(), API)).toBe('device-secret');
  });
});

describe('session record without a credential store', () => {
  it('falls back to the file and says so once', async () => {
    const host = installFakeHost({ credentialStore: false });
    await recordSignIn('u1', 'device-plain', API);
    await updateSessionRecord({ cachedAccessToken: 'access-plain' });

    expect(savedSession(host)).toMatchObject({ deviceToken: 'device-plain', cachedAccessToken: 'access-plain' });
    const fallbackWarnings = warn.mock.calls.filter(
      (c: unknown[]) => c[0] === '[auth] no credential store; tokens kept in the session file',
    );
    expect(fallbackWarnings).toHaveLength(1);
    expect(JSON.stringify(warn.mock.calls)).not.toContain('device-plain');
  });
});

describe('session record with a credential store that fails', () => {
  it('keeps tokens in memory, never in the file, and moves them into the store once it answers', async () => {
    const host = installFakeHost();
    for (const op of ['secrets|get', 'secrets|set', 'secrets|delete']) host.handle(op, () => new Promise(() => {}));
    const records = new SessionRecordStore(() => FILE, 20, 50);
    const changes = vi.fn();
    records.subscribeTokenPersistence(changes);

    await records.update({ deviceToken: 'device-secret', userId: 'u1' });
    await records.update({ cachedAccessToken: 'access-secret' });
    expect(savedSession(host)).toMatchObject({ deviceToken: null, cachedAccessToken: null, userId: 'u1' });
    expect(JSON.stringify(host.savedFiles.get(FILE))).not.toContain('secret"');
    expect(await records.read()).toMatchObject({ deviceToken: 'device-secret', cachedAccessToken: 'access-secret' });
    expect(records.tokenPersistence).toBe('this-run');
    expect(warn).toHaveBeenCalledWith(
      '[auth] the credential store failed; tokens kept in memory for this run',
      'credential store did not answer within 20 ms',
    );

    // The store comes back: the retry puts both tokens there and the file gets their references.
    host.forget('secrets|set').handle('secrets|set', (a) => {
      host.secrets.set(String(a.key), String(a.value));
      return null;
    });
    await vi.waitFor(() => expect(records.tokenPersistence).toBe('kept'));
    await vi.waitFor(() =>
      expect(savedSession(host)).toMatchObject({
        deviceToken: { secretRef: `${FILE}:deviceToken` },
        cachedAccessToken: { secretRef: `${FILE}:cachedAccessToken` },
      }),
    );
    expect([...host.secrets.values()].sort()).toEqual(['access-secret', 'device-secret']);
    expect(changes).toHaveBeenCalled();
  });

  it.each([
    ['an older host without the commands', 'Command secrets|set not found', 'kept'],
    ['no Secret Service on the bus', 'no credential store available: no session bus', 'kept'],
    ['a locked store', 'credential store refused access: locked', 'this-run'],
    ['a store error', 'credential store error: the keyring daemon crashed', 'this-run'],
  ] as const)('with %s the file gets the plain token only when no store exists', async (_why, text, persistence) => {
    const host = installFakeHost();
    host.handle('secrets|set', () => {
      throw new Error(text);
    });
    const records = new SessionRecordStore(() => FILE, 1_000, 60_000);
    await records.update({ deviceToken: 'device-secret' });
    expect(savedSession(host).deviceToken).toBe(persistence === 'kept' ? 'device-secret' : null);
    expect(records.tokenPersistence).toBe(persistence);
    expect((await records.read()).deviceToken).toBe('device-secret');
    records.forgetCredentialStoreState();
  });
});

describe('record operations', () => {
  it('applies concurrent updates one after another, losing no field', async () => {
    installFakeHost();
    await Promise.all([
      updateSessionRecord({ userId: 'u1' }),
      updateSessionRecord({ orgId: 'org-1' }),
      updateSessionRecord({ deviceToken: 'd' }),
    ]);
    expect(await readSessionRecord()).toMatchObject({ userId: 'u1', orgId: 'org-1', deviceToken: 'd' });
  });

  it.each([
    { why: 'issued for this URL', apiUrl: API, expected: 'd' },
    { why: 'issued for an unknown URL', apiUrl: null, expected: 'd' },
    { why: 'issued for another service', apiUrl: 'https://api.other.com', expected: null },
  ])('device token $why', async ({ apiUrl, expected }) => {
    const host = installFakeHost({ credentialStore: false });
    host.seedFile(FILE, { session: { deviceToken: 'd', deviceTokenApiUrl: apiUrl } });
    expect(deviceTokenFor(await readSessionRecord(), API)).toBe(expected);
  });

  it('reads a missing or malformed record as the default', async () => {
    const host = installFakeHost();
    expect(await readSessionRecord()).toEqual({
      deviceToken: null,
      deviceTokenApiUrl: null,
      userId: null,
      cachedAccessToken: null,
      cachedTokenExpiry: null,
      user: null,
      workspaces: [],
      orgId: null,
    });
    host.seedFile(FILE, { session: 'garbage' });
    expect((await readSessionRecord()).workspaces).toEqual([]);
  });
});
