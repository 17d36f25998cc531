import { useEffect } from 'react';
import { reportError } from '../reporting';
import { streamErrorKey, urlWithoutQuery } from './logic/stream-url';
import { SSE_ERROR_EVENT, SSE_OPEN_EVENT, type SseWindowEventDetail } from './relay-stream';

/**
 * Keys of the streams that have reported an error since they last opened. One set per page, shared by the live
 * streams ("sse:<url without query>") and the host's notification stream ("notification-stream"), so a stream
 * that keeps failing while it retries reports once, and again only after it has opened in between.
 */
const reportedStreams = new Set<string>();

/** True the first time a stream fails since it last opened: the caller reports this failure. */
export function shouldReportStreamError(key: string): boolean {
  if (reportedStreams.has(key)) return false;
  reportedStreams.add(key);
  return true;
}

/** The stream opened: its next failure reports again. */
export function streamOpened(key: string): void {
  reportedStreams.delete(key);
}

/** Tests start each case with no stream reported. */
export function forgetReportedStreams(): void {
  reportedStreams.clear();
}

function detailOf(event: Event): SseWindowEventDetail | null {
  const detail = (event as CustomEvent<SseWindowEventDetail>).detail;
  return detail && typeof detail.url === 'string' ? detail : null;
}

/**
 * Turns the live streams' window events into error reports, at most one per stream between two opens. Returns
 * the function that removes the listeners. Mount it once per window.
 */
export function installStreamErrorReporting(): () => void {
  const onError = (event: Event) => {
    const detail = detailOf(event);
    if (!detail || !shouldReportStreamError(streamErrorKey(detail.url))) return;
    reportError(detail.error ?? new Error('stream failed'), { source: 'sse', sse_url: urlWithoutQuery(detail.url) });
  };
  const onOpen = (event: Event) => {
    const detail = detailOf(event);
    if (detail) streamOpened(streamErrorKey(detail.url));
  };
  window.addEventListener(SSE_ERROR_EVENT, onError);
  window.addEventListener(SSE_OPEN_EVENT, onOpen);
  return () => {
    window.removeEventListener(SSE_ERROR_EVENT, onError);
    window.removeEventListener(SSE_OPEN_EVENT, onOpen);
  };
}

/** `installStreamErrorReporting` for as long as the calling component is mounted. */
export function useStreamErrorReporting(): void {
  useEffect(() => installStreamErrorReporting(), []);
}
