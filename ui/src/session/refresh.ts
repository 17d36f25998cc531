import { errorText, hostConfig } from '../host';
import { authStore } from './auth-store';
import { exchangeDeviceToken } from './exchange';
import { decideTokenAction, isTokenFresh, tokenExpiryMs } from './logic/tokens';
import { deviceTokenFor, readSessionRecord, resetSessionRecord, updateSessionRecord } from './session-record';

let inFlight: Promise<string | null> | null = null;

/**
 * Bumped by every sign-out. An exchange that started before a sign-out must not write its tokens back into the
 * record the sign-out cleared, nor hand them to the page: the next start would sign the user in again.
 */
let generation = 0;

/**
 * A new access token from a device-token exchange, or null when none could be had. Callers that arrive while an
 * exchange runs share it: every exchange replaces the device token, so two in parallel would invalidate each
 * other. A revoked device token signs the page out.
 */
export function refreshAccessToken(): Promise<string | null> {
  if (!inFlight) {
    const rejected = authStore.getState().accessToken;
    const startedIn = generation;
    const run: Promise<string | null> = acrossWindows(() => runRefresh(rejected, startedIn))
      .catch((error: unknown) => {
        console.warn('[auth] refresh failed:', errorText(error));
        return null;
      })
      .finally(() => {
        // A sign-out may have let a newer exchange start meanwhile; that one stays shared.
        if (inFlight === run) inFlight = null;
      });
    inFlight = run;
  }
  return inFlight;
}

/**
 * Signs the page out for good: exchanges already running in this page drop their result, and `clear` runs under
 * the same cross-window lock as every exchange, so an exchange in another window either sees the cleared record
 * or has finished writing before it is cleared.
 */
export function retireSession(clear: () => Promise<void>): Promise<void> {
  generation += 1;
  inFlight = null;
  authStore.reset();
  return acrossWindows(clear);
}

/**
 * The page's start-up: take the profile the record kept, then the cached access token while it is fresh, else a
 * new one from the device token. True when the page holds a token afterwards. This module is the one writer of
 * the token, so start-up, the refresh after a 401 and the sign-out all go through it.
 */
export async function resumeSession(): Promise<boolean> {
  const startedIn = generation;
  const { apiBaseUrl } = hostConfig();
  const record = await readSessionRecord();
  const action = decideTokenAction(
    record.cachedAccessToken,
    record.cachedTokenExpiry,
    deviceTokenFor(record, apiBaseUrl),
    record.userId,
    Date.now(),
  );
  if (record.workspaces.length > 0) authStore.setWorkspaces(record.workspaces, record.orgId);
  if (record.user) {
    authStore.setUser(record.user);
    authStore.setBootstrapped();
  }
  if (action.kind === 'use-cached') {
    if (generation !== startedIn) return false;
    authStore.setAccessToken(action.token);
    return true;
  }
  if (action.kind === 'exchange') return (await refreshAccessToken()) !== null;
  return false;
}

/**
 * Runs `work` while no other window of the program runs it. The main window and the widget share one device token
 * and each exchange retires it, so two windows exchanging at once would make one of them look revoked and sign
 * the user out. Both pages share an origin and profile, so a Web Lock orders them.
 */
function acrossWindows<T>(work: () => Promise<T>): Promise<T> {
  const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined;
  if (!locks) return work();
  return locks.request('halvern-token-refresh', work) as unknown as Promise<T>;
}

/** `rejected` is the access token the caller found refused; a different fresh one in the record is newer. */
async function runRefresh(rejected: string | null, startedIn: number): Promise<string | null> {
  const signedOut = () => generation !== startedIn;
  if (signedOut()) return null;
  const { apiBaseUrl } = hostConfig();
  const record = await readSessionRecord();
  const cached = record.cachedAccessToken;
  if (cached && cached !== rejected && isTokenFresh(record.cachedTokenExpiry, Date.now())) {
    // Another window exchanged while this one waited for the lock: use its token instead of exchanging again.
    authStore.setAccessToken(cached);
    return cached;
  }
  const deviceToken = deviceTokenFor(record, apiBaseUrl);
  if (!deviceToken || !record.userId) return null;

  const result = await exchangeDeviceToken(apiBaseUrl, record.userId, deviceToken);
  // The user signed out while the exchange ran: its tokens are dropped, not stored.
  if (signedOut()) return null;
  if (result.ok) {
    // One write for the new access token and the new device token: the service has already retired the old
    // device token, so the new one must not depend on a second write succeeding.
    try {
      await updateSessionRecord({
        cachedAccessToken: result.accessToken,
        cachedTokenExpiry: tokenExpiryMs(result.accessToken),
        deviceToken: result.deviceToken || deviceToken,
        deviceTokenApiUrl: apiBaseUrl,
      });
    } catch (error) {
      console.warn('[auth] could not store the new tokens:', errorText(error));
    }
    authStore.setAccessToken(result.accessToken);
    return result.accessToken;
  }
  if (result.revoked) {
    try {
      await resetSessionRecord();
    } finally {
      authStore.setAccessToken(null);
    }
  }
  return null;
}
