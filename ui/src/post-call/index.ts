/** The post-call analysis tab of the live-session page. */
export { PostCallTab, type PostCallTabProps } from './post-call-tab';
export type { TranscriptAvailability } from './logic/transcript-blocks';
export { momentLink } from './logic/moment-link';
