/** Recording playback and the call timeline: the player, the recording card, the download and the timeline. */
export { CallTimeline } from './call-timeline';
export { momentColor, OUTCOME_COLOR } from './colors';
export { DownloadRecordingButton } from './download-button';
export { speakerLanes, totalDurationMs } from './logic/timeline';
export { Player, usePlayer, usePlayerState } from './player';
export { RecordingCard } from './recording-card';
