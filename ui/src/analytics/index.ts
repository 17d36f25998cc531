/** Product analytics and error capture: identify the user, record events, receive the transport layers' reports. */
export { identify, initAnalytics, track, trackAppOpened } from './analytics';
