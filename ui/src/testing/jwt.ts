function base64Url(text: string): string {
  const binary = String.fromCharCode(...new TextEncoder().encode(text));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** An unsigned JWT with the given payload (the UI never checks signatures). */
export function makeJwt(payload: Record<string, unknown>): string {
  return `${base64Url('{"alg":"none","typ":"JWT"}')}.${base64Url(JSON.stringify(payload))}.sig`;
}

/** A JWT that expires `ms` after `nowMs`. */
export function jwtExpiringIn(ms: number, nowMs = Date.now(), extra: Record<string, unknown> = {}): string {
  return makeJwt({ sub: 'user-1', exp: (nowMs + ms) / 1000, ...extra });
}
