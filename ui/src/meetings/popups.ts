import { deferredCode } from '../components';

/** The list's select and popover: drawn as stand-ins until their code, loaded after the list's first paint, is here. */
export const meetingsPopups = deferredCode(() => import('./popups-code'), 'meetings popups');
