/**
 * The address of the web app's desktop sign-in page for a loopback listener: the bridge URL without trailing "/",
 * then "?port=" and the listener's port. It is the address the browser is sent to, and the one the user can open
 * by hand when no browser comes up.
 */
export function signInLink(bridgeUrl: string, port: number): string {
  return `${bridgeUrl.replace(/\/+$/, '')}?port=${port}`;
}

/** The query parameters the browser's callback must carry; null when either is missing or the URL is unreadable. */
export function readCallback(callbackUrl: string): { deviceToken: string; userId: string } | null {
  try {
    const params = new URL(callbackUrl).searchParams;
    const deviceToken = params.get('device_token');
    const userId = params.get('user_id');
    return deviceToken && userId ? { deviceToken, userId } : null;
  } catch {
    return null;
  }
}
