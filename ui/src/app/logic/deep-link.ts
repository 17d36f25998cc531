import { isMeetingId } from '../../api';

/**
 * Deep links that open a live session: scheme "halvern" (or "halvern-" and lower-case letters, as a development
 * build registers "halvern-dev"), host "live", then the meeting id. The id is everything after "live/" up to the
 * first "?" or "#", percent-decoded, and must have the form of a meeting id (see isMeetingId): a crafted link such
 * as "halvern://live/..%2F..%2Fauth%2Fme" opens nothing. The rest of the URL is kept unparsed so "?tab=analysis"
 * reaches the page as written.
 */
const LIVE_LINK = /^halvern(?:-[a-z]+)?:\/\/live\/([^?#]+)(.*)$/;

/** The in-page path for one URL, or null when it is not a live-session link. */
export function liveRouteFromDeepLink(url: string): string | null {
  const match = LIVE_LINK.exec(url);
  if (!match) return null;
  const [, encoded, rest] = match;
  let id: string;
  try {
    id = decodeURIComponent(encoded);
  } catch {
    return null;
  }
  if (!isMeetingId(id)) return null;
  return `/live/${encodeURIComponent(id)}${rest}`;
}

/** The route of the first live-session link in a batch, or null when none matches (an empty batch included). */
export function firstLiveRoute(urls: readonly unknown[]): string | null {
  for (const url of urls) {
    if (typeof url !== 'string') continue;
    const route = liveRouteFromDeepLink(url);
    if (route) return route;
  }
  return null;
}
