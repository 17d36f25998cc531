import { useQuery } from '@tanstack/react-query';
import { useEffect } from 'react';
import { useLocation, useSearchParams } from 'react-router-dom';
import { recordingOptions, recordingStreamUrlOptions } from '../api';
import { DownloadRecordingButton, type Player, usePlayer, usePlayerState } from '../recording';
import { useSessionReview } from '../review';
import { MomentLinkMeeting } from './copy-moment-link';
import { PostCallAsk } from './post-call-ask';
import { momentFromQuery } from './logic/moment-link';
import type { Chunk, TranscriptAvailability } from './logic/transcript-blocks';
import { PostCallView } from './post-call-view';
import type { Recording } from '../api';

/** Shown while the first recording read runs. */
const PLACEHOLDER_RECORDING: Recording = {
  verdict: 'processing',
  mediaKind: null,
  durationSeconds: null,
  sizeBytes: null,
  createdAt: null,
};

export interface PostCallTabProps {
  calendarEventId: string;
  organizationId: string | null;
  meetingTitle: string | null;
  /** The transcript stream's chunks, replayed from the start of the call. */
  chunks: readonly Chunk[];
  /** How the transcript stream stands, so a failed stream is not taken for a call without a transcript. */
  chunksState: TranscriptAvailability;
  /** Starts the transcript stream again at once ("Try again"). */
  onRetryChunks: () => void;
  repSpeakerId: string | null;
}

/**
 * The "Post Call Analysis" tab: reads the session review, the recording and its stream address while it is
 * shown, and hands them to the view with a player that lives as long as the tab.
 */
export function PostCallTab({
  calendarEventId,
  organizationId,
  meetingTitle,
  chunks,
  chunksState,
  onRetryChunks,
  repSpeakerId,
}: PostCallTabProps) {
  const player = usePlayer();
  const review = useSessionReview(calendarEventId, organizationId);
  const recording = useQuery(recordingOptions(calendarEventId, organizationId));
  const playable = recording.data?.verdict === 'playable';
  const stream = useQuery(recordingStreamUrlOptions(calendarEventId, organizationId, playable));

  let shownRecording: Recording | null;
  if (recording.data) shownRecording = recording.data;
  else shownRecording = recording.isError ? null : PLACEHOLDER_RECORDING;

  return (
    <MomentLinkMeeting.Provider value={calendarEventId}>
    <SeekToLinkedMoment player={player} />
    <PostCallView
      review={review.data}
      reviewLoading={review.isPending && review.fetchStatus !== 'idle'}
      recording={shownRecording}
      streamUrl={playable ? (stream.data?.url ?? null) : null}
      streamAddressFailed={playable && stream.isError && !stream.isFetching}
      onStreamAddressFailed={() => void stream.refetch()}
      downloadButton={
        <DownloadRecordingButton
          calendarEventId={calendarEventId}
          organizationId={organizationId}
          meetingTitle={meetingTitle}
        />
      }
      chunks={chunks}
      chunksState={chunksState}
      onRetryChunks={onRetryChunks}
      repSpeakerId={repSpeakerId}
      askPanel={<PostCallAsk calendarEventId={calendarEventId} organizationId={organizationId} />}
      player={player}
    />
    </MomentLinkMeeting.Provider>
  );
}

/**
 * A link to a moment ("?t=<ms>", see momentLink) puts the recording at that moment once it has loaded; each time
 * such a link is opened again (a new history entry), again. A component of its own that draws nothing, so that the
 * recording's loading redraws it alone rather than the whole analysis.
 */
function SeekToLinkedMoment({ player }: { player: Player }): null {
  const [params] = useSearchParams();
  const { key } = useLocation();
  const atMs = momentFromQuery(params.get('t'));
  const loaded = usePlayerState(player, (s) => s.ready && s.durationMs !== null);
  useEffect(() => {
    if (atMs !== null && loaded) player.seek(atMs);
  }, [atMs, loaded, key, player]);
  return null;
}
