import { useQuery } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { recordingOptions, recordingStreamUrlOptions } from '../api';
import { DownloadRecordingButton, usePlayer } from '../recording';
import { useSessionReview } from '../review';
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
  askPanel?: ReactNode;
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
  askPanel,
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
      askPanel={askPanel}
      player={player}
    />
  );
}
