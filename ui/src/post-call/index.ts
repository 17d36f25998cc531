/** The post-call analysis tab of the live-session page. */
export { PostCallTab, type PostCallTabProps } from './post-call-tab';
