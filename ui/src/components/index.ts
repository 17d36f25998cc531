/** Small pieces that several screens share: indicators, labels, empty states, page-wide stores, the widget opener. */
export { activeSessionStore, setActiveSession, useActiveSessionStore } from './active-session-store';
export { EmptyState } from './empty-state';
export { LiveDot } from './live-dot';
export { openWidget, useWidgetOpening } from './open-widget';
export { createSmallStore, type SmallStore, useSmallStore } from './small-store';
export { TwoLineLabel } from './two-line-label';
export { UsageLine, UsageRing, useUsageSummary } from './usage-ring';
export { useDocumentTitle } from './use-document-title';
export {
  parseStoredSize,
  storedManualHeight,
  type StoredSize,
  WIDGET_DEFAULT_WIDTH,
  WIDGET_INITIAL_HEIGHT,
  WIDGET_SIZE_KEY,
} from './logic/widget-size';
export { LiveAnnouncer } from './live-announcer';
export { SteppedLoader } from './stepped-loader';
export { usePulse } from './use-pulse';
export { onEverySecond } from './pulse-ticker';
export { DeferredTooltip, loadTooltip } from './deferred-tooltip';
export { deferredCode, type DeferredCode, preloadedPart } from './deferred-code';
export { deferredMenus, plainMenus } from './deferred-menus';
