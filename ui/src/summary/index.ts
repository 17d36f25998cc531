/** The summary tab: the view and what the page hands it. */
export { SummaryView } from './summary-view';
export type { SharingContext } from './share-api';
