/** Keeping the program up to date: the start-up install gate, the banner, the menu entry and the check schedule. */
export { StartupUpdateGate } from './startup-update-gate';
export { UpdateBanner } from './update-banner';
export { UpdateMenuItem } from './update-menu-item';
export { useUpdateSchedule } from './use-updates';
