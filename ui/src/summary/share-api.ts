import { queryOptions } from '@tanstack/react-query';
import { apiRequest, type ApiRequestOptions, reviewPath } from '../api';
import { ShareRequestError } from './logic/share-error';
import type { ShareOptions, ShareRequestBody, ShareResult } from './logic/share-dialog';

/**
 * What the summary view needs to share: which meeting, for which workspace. Who asks is the session's business:
 * the request helper reads the token as the request leaves.
 */
export interface SharingContext {
  calendarEventId: string;
  organizationId: string | null;
}

const SECOND = 1000;

/** The review form, with a failure status raised as a `ShareRequestError` that keeps the status. */
function shareRequest<T>(path: string, failure: string, init: Pick<ApiRequestOptions, 'method' | 'body'> = {}): Promise<T> {
  return apiRequest(path, {
    ...init,
    headerSet: 'bearer',
    report: false,
    parse: async (response) => {
      if (!response.ok) throw new ShareRequestError(`${failure}: ${response.status}`, response.status);
      return (await response.json()) as T;
    },
  });
}

export async function fetchShareOptions(context: SharingContext): Promise<ShareOptions> {
  const path = reviewPath(context.calendarEventId, '/summary/share-options', context.organizationId);
  return normaliseShareOptions(await shareRequest<unknown>(path, 'share-options failed'));
}

/**
 * The share options, read only while the dialog is open and the page is signed in (`enabled`). The token says who
 * asks, not what is read, so it is not part of the key.
 */
export function shareOptionsOptions(context: SharingContext, enabled: boolean) {
  return queryOptions({
    queryKey: ['live-session', context.calendarEventId, 'share-options', context.organizationId],
    queryFn: () => fetchShareOptions(context),
    enabled: enabled && !!context.organizationId && !!context.calendarEventId,
    staleTime: 30 * SECOND,
    retry: 1,
  });
}

export async function sendSummaryShare(context: SharingContext, body: ShareRequestBody): Promise<ShareResult> {
  const path = reviewPath(context.calendarEventId, '/summary/share');
  const result = await shareRequest<Partial<ShareResult>>(path, 'share failed', { method: 'POST', body: JSON.stringify(body) });
  return {
    sent: typeof result.sent === 'number' ? result.sent : 0,
    failed: Array.isArray(result.failed) ? result.failed.filter((x): x is string => typeof x === 'string') : [],
  };
}

function list(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

function recipients(value: unknown) {
  return list(value)
    .filter((r): r is Record<string, unknown> => typeof r === 'object' && r !== null && typeof (r as { email?: unknown }).email === 'string')
    .map((r) => ({
      email: r.email as string,
      userId: text(r.userId),
      name: text(r.name),
      roleTitle: text(r.roleTitle),
      wasOnCall: r.wasOnCall === true,
      receivedAt: text(r.receivedAt),
    }));
}

/** Keeps what the dialog can show and drops entries it could not: a recipient needs an address, a section a key. */
export function normaliseShareOptions(raw: unknown): ShareOptions {
  const body = (typeof raw === 'object' && raw !== null ? raw : {}) as Record<string, unknown>;
  const meeting = (typeof body.meeting === 'object' && body.meeting !== null ? body.meeting : {}) as Record<string, unknown>;
  return {
    meeting: { title: text(meeting.title) ?? '', endedAtLabel: text(meeting.endedAtLabel) },
    teammates: recipients(body.teammates),
    externalAttendees: recipients(body.externalAttendees),
    sections: list(body.sections)
      .filter((s): s is Record<string, unknown> => typeof s === 'object' && s !== null && typeof (s as { key?: unknown }).key === 'string')
      .map((s) => ({
        key: s.key as string,
        label: text(s.label) ?? (s.key as string),
        itemCount: typeof s.itemCount === 'number' ? s.itemCount : null,
        internalOnly: s.internalOnly === true,
        preview: text(s.preview) ?? '',
      })),
  };
}
