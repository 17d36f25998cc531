import { reportError } from '../reporting';
import { errorText } from '../host';

export type ExchangeResult =
  | { ok: true; accessToken: string; deviceToken: string }
  | { ok: false; revoked: boolean };

const REVOKED_PREFIX = 'device_token_';

function failure(text: string, revoked = false): ExchangeResult {
  // The text names the outcome only; no token material goes to the log or to error capture.
  console.warn(`[auth:exchange] ${text}`);
  reportError(new Error(text), { source: 'auth' });
  return { ok: false, revoked };
}

function nonEmpty(value: unknown): value is string {
  return typeof value === 'string' && value.length > 0;
}

/**
 * Trade the device token for a new access token and a new device token. Only a 401 whose message starts with
 * "device_token_" means the device token is gone for good; everything else is transient and keeps it.
 */
export async function exchangeDeviceToken(
  apiBaseUrl: string,
  userId: string,
  deviceToken: string,
): Promise<ExchangeResult> {
  try {
    const response = await fetch(`${apiBaseUrl}/auth/device/token`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ userId, deviceToken }),
    });
    if (response.status === 401) {
      let message = '';
      try {
        const body = (await response.json()) as { message?: unknown } | null;
        if (typeof body?.message === 'string') message = body.message;
      } catch {
        message = '';
      }
      return failure(`device token exchange 401: ${message || 'no message'}`, message.startsWith(REVOKED_PREFIX));
    }
    if (!response.ok) return failure(`device token exchange failed: HTTP ${response.status}`);
    const body = (await response.json()) as { accessToken?: unknown; deviceToken?: unknown } | null;
    if (!nonEmpty(body?.accessToken) || !nonEmpty(body?.deviceToken)) {
      return failure('device token exchange returned an incomplete body');
    }
    return { ok: true, accessToken: body.accessToken, deviceToken: body.deviceToken };
  } catch (error) {
    console.warn('[auth:exchange] request failed:', errorText(error));
    return { ok: false, revoked: false };
  }
}
