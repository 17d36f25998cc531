import { NO_SUMMARY, PENDING_SUMMARY, useSessionReview, type SessionReview, type Summary } from '../../review';
import { type SharingContext, SummaryView } from '../../summary';

/** The summary the summary tab shows: pending while the first read runs, none when there is no review. */
function summaryOf(review: { data?: SessionReview; isPending: boolean }): Summary {
  if (review.data) return review.data.summary;
  return review.isPending ? PENDING_SUMMARY : NO_SUMMARY;
}

/** The summary tab: the session review's summary (the post-call tab reads the same cached query), to share. */
export function SummaryTab({
  calendarEventId,
  organizationId,
  sharing,
}: {
  calendarEventId: string;
  organizationId: string | null;
  sharing: SharingContext;
}) {
  const review = useSessionReview(calendarEventId, organizationId);
  return <SummaryView summary={summaryOf(review)} sharing={sharing} />;
}
