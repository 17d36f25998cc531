/** Recording playback and the call timeline: the player, the recording card, the download and the timeline. */
export { CallTimeline, TIMELINE_OPEN_KEY, type CallTimelineProps } from './call-timeline';
export { OUTCOME_COLOR, ROLE_COLOR, VIOLET, momentColor } from './colors';
export { DownloadRecordingButton } from './download-button';
export { speakerLanes, totalDurationMs, type SpeakerLane, type TimelineMoment } from './logic/timeline';
export { Player, usePlayer, usePlayerState, type PlayerState } from './player';
export { RecordingCard, type RecordingCardProps } from './recording-card';
