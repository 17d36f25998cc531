/** The sessions list: past and live meetings, their filters, selection and deletion. */
export { SessionsPage } from './sessions-page';
