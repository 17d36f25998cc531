import { liveSessionPath } from '../../api';

export type LiveStreamKind = 'coaching' | 'transcript';

/** The address of a meeting's live stream: base URL, path with the encoded meeting id, the workspace. */
export function liveStreamUrl(
  apiBaseUrl: string,
  calendarEventId: string,
  organizationId: string,
  kind: LiveStreamKind,
): string {
  const query = new URLSearchParams({ organizationId }).toString();
  return `${apiBaseUrl}${liveSessionPath(calendarEventId)}/stream/${kind}?${query}`;
}

/** A stream's URL without its query: what error reports name it by. */
export function urlWithoutQuery(url: string): string {
  const at = url.indexOf('?');
  return at === -1 ? url : url.slice(0, at);
}

/** The key under which a stream reports its errors: one report per key until the stream opens again. */
export function streamErrorKey(url: string): string {
  return `sse:${urlWithoutQuery(url)}`;
}

/** The tag of a loop's diagnostics: the stream kind and the start of the meeting id. */
export function streamLogTag(kind: LiveStreamKind, calendarEventId: string): string {
  return `${kind}/${calendarEventId.slice(0, 8)}`;
}
