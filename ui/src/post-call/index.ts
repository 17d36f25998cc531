/** The post-call analysis tab of the live-session page. */
export { PostCallTab } from './post-call-tab';
export { momentLink } from './logic/moment-link';
