import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { json, stubFetch, text } from '../testing';
import { authStore, readSessionRecord, sessionRecords } from '../session';
import { bootstrapUserAndWorkspaces } from './bootstrap';

const ME = { isLoggedIn: true, user: { userId: 'u1', email: 'ana@example.com', firstName: 'Ana' } };
const WORKSPACES = {
  workspaces: [
    { membership: { organization_id: 'o1', role_title: 'Rep' }, organization: { name: 'Acme', slug: 'acme' } },
    { membership: { organization_id: 'o2', role_title: 'Admin' } },
  ],
  currentWorkspaceId: 'o2',
};

function service(me: unknown, workspaces: unknown) {
  return stubFetch((call) => (call.url.endsWith('/auth/me') ? json(me) : json(workspaces)));
}

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  sessionRecords.forgetCredentialStoreState();
  installFakeHost();
  authStore.reset();
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('bootstrapUserAndWorkspaces', () => {
  it('builds the user and workspaces, selects the suggested one and copies them into the record', async () => {
    service(ME, WORKSPACES);
    await bootstrapUserAndWorkspaces();
    const expectedUser = { userId: 'u1', email: 'ana@example.com', firstName: 'Ana', lastName: null };
    const expectedWorkspaces = [
      { organizationId: 'o1', name: 'Acme', slug: 'acme', roleTitle: 'Rep' },
      { organizationId: 'o2', name: 'Workspace', slug: null, roleTitle: 'Admin' },
    ];
    expect(authStore.getState()).toMatchObject({
      user: expectedUser,
      workspaces: expectedWorkspaces,
      orgId: 'o2',
      bootstrapped: true,
    });
    expect(await readSessionRecord()).toMatchObject({ user: expectedUser, workspaces: expectedWorkspaces, orgId: 'o2' });
  });

  it.each([
    { why: 'the service suggestion', selected: null, current: 'o2', expected: 'o2' },
    { why: 'the first workspace without a suggestion', selected: null, current: undefined, expected: 'o1' },
    { why: 'an already selected workspace over the suggestion', selected: 'o9', current: 'o2', expected: 'o9' },
  ])('keeps $why', async ({ selected, current, expected }) => {
    if (selected) authStore.setOrgId(selected);
    service(ME, { ...WORKSPACES, currentWorkspaceId: current });
    await bootstrapUserAndWorkspaces();
    expect(authStore.getState().orgId).toBe(expected);
  });

  it('writes nothing to the record when the service says nobody is signed in', async () => {
    service({ isLoggedIn: false }, WORKSPACES);
    await bootstrapUserAndWorkspaces();
    expect(authStore.getState()).toMatchObject({ user: null, bootstrapped: true });
    expect((await readSessionRecord()).workspaces).toEqual([]);
  });

  it('marks the store bootstrapped even when a request fails', async () => {
    stubFetch((call) => (call.url.endsWith('/auth/me') ? json(ME) : text('boom', 500)));
    await bootstrapUserAndWorkspaces();
    expect(authStore.getState()).toMatchObject({ bootstrapped: true, user: null });
    expect(console.warn).toHaveBeenCalledWith('[useBootstrap] failed:', expect.stringContaining('API 500: /workspaces'));
  });
});
