/** The meetings list: past and live meetings, their filters, selection and deletion. */
export { MeetingsPage } from './meetings-page';
