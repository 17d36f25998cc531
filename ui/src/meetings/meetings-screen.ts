// The meetings list (past and live meetings, their filters, selection and deletion), loaded by its route on the
// first visit.
export { MeetingsPage } from './meetings-page';
