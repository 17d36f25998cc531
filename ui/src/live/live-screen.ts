// The live page of one meeting, loaded by its route on the first visit.
export { LiveSessionPage } from './page/live-session-page';
