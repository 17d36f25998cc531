/** A token counts as stale this long before it actually expires, so a request never leaves with a dying token. */
export const TOKEN_FRESHNESS_MARGIN_MS = 60_000;

/** The JSON payload of a JWT, read without checking its signature (the service checks it). Throws when unreadable. */
export function decodeJwtPayload(token: string): unknown {
  const segment = token.split('.')[1];
  if (segment === undefined) throw new Error('token has no payload segment');
  let base64 = segment.replace(/-/g, '+').replace(/_/g, '/');
  while (base64.length % 4 !== 0) base64 += '=';
  const binary = atob(base64);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return JSON.parse(new TextDecoder().decode(bytes));
}

/** The token's expiry in milliseconds since the epoch; 0 when it has no numeric `exp` or cannot be decoded. */
export function tokenExpiryMs(token: string): number {
  try {
    const payload = decodeJwtPayload(token) as { exp?: unknown } | null;
    const exp = payload?.exp;
    return typeof exp === 'number' ? exp * 1000 : 0;
  } catch {
    return 0;
  }
}

/** True while the expiry is known and more than the margin away. */
export function isTokenFresh(expiryMs: number | null, nowMs: number): boolean {
  return expiryMs !== null && expiryMs !== 0 && nowMs < expiryMs - TOKEN_FRESHNESS_MARGIN_MS;
}

export type TokenAction =
  | { kind: 'use-cached'; token: string }
  | { kind: 'exchange' }
  | { kind: 'fallthrough' };

/** What start-up does with what the session record holds. */
export function decideTokenAction(
  cachedAccessToken: string | null,
  cachedTokenExpiry: number | null,
  deviceToken: string | null,
  userId: string | null,
  nowMs: number,
): TokenAction {
  if (cachedAccessToken && isTokenFresh(cachedTokenExpiry, nowMs)) {
    return { kind: 'use-cached', token: cachedAccessToken };
  }
  if (deviceToken && userId) return { kind: 'exchange' };
  return { kind: 'fallthrough' };
}
