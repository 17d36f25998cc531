/**
 * The widget window's sizing rules, in logical pixels: the size it opens and expands to, how it grows with its
 * content, which resize events are the user's, and the snap-back after a window manager shrinks it to its minimum.
 * Pure: the caller reads the window and the clock and applies the answers. The stored size is read as the main
 * window's "Open widget" reads it.
 */

import { WIDGET_DEFAULT_WIDTH, type StoredSize } from '../../components';

export interface Size {
  width: number;
  height: number;
}

export interface Rect extends Size {
  x: number;
  y: number;
}

export const MINIMIZED_SIZE: Size = { width: 180, height: 50 };
export const MIN_EXPANDED_SIZE: Size = { width: 350, height: 240 };
export const AUTOMATIC_HEIGHT_LIMIT = 500;
/** Growth smaller than this is not worth a resize. */
export const MIN_GROWTH = 8;
/** A height change beyond this that the program did not ask for is the user's. */
export const MANUAL_HEIGHT_THRESHOLD = 4;
/** How long a size the program asked for counts as its own when the window reports it. */
export const EXPECTED_SIZE_MS = 1500;
/** The user counts as resizing this long after pressing a handle or applying a step… */
export const RESIZE_HOLD_MS = 4000;
/** …and this long after releasing the button. */
export const RESIZE_RELEASE_MS = 600;
/** Resize events settle for this long before the size is remembered. */
export const SIZE_TRACKING_DELAY_MS = 400;

/**
 * The size to expand to: the remembered width (else the default) and, in manual-height mode, the remembered height,
 * otherwise the automatic height. Never below the expanded minimum, which the window would enforce anyway.
 */
export function expandedSizeToApply(stored: StoredSize, manual: boolean, automaticHeight: number): Size {
  const width = stored.w ?? WIDGET_DEFAULT_WIDTH;
  const height = manual ? (stored.h ?? automaticHeight) : automaticHeight;
  return {
    width: Math.max(MIN_EXPANDED_SIZE.width, width),
    height: Math.max(MIN_EXPANDED_SIZE.height, height),
  };
}

export interface GrowthInput {
  /** The feed viewport's scroll height and client height (document pixels). */
  scrollHeight: number;
  clientHeight: number;
  /**
   * How far the panel's content, with its bottom padding, reaches below the panel (document pixels). The feed gives up its room first; once it has none left, the tip, the buyers and the question box
   * themselves run out of the window, and the window must grow by that much more for them to show.
   */
  panelOverflow?: number;
  /** The window's inner height in logical pixels and the document's inner height (window.innerHeight). */
  logicalInnerHeight: number;
  documentInnerHeight: number;
  /** The window's current logical height (the one to grow from). */
  currentHeight: number;
  /** The window's top edge and the bottom of its monitor's work area, logical pixels; null when unknown. */
  windowTop: number | null;
  workAreaBottom: number | null;
}

/** Document pixels per logical window pixel, 1 when the document has no height yet. */
export function documentRatio(logicalInnerHeight: number, documentInnerHeight: number): number {
  return documentInnerHeight === 0 ? 1 : logicalInnerHeight / documentInnerHeight;
}

/**
 * The height the window should grow to so the feed stops overflowing, or null to leave it: at most the automatic
 * limit and the room left above the bottom of the work area, and only when that is at least 8 px more. The window
 * never shrinks by this rule, also when the work area is smaller than the window.
 */
export function growthTarget(input: GrowthInput): number | null {
  const overflow = Math.max(0, input.scrollHeight - input.clientHeight) + Math.max(0, input.panelOverflow ?? 0);
  if (!(overflow > 0)) return null;
  const ratio = documentRatio(input.logicalInnerHeight, input.documentInnerHeight);
  let target = Math.min(AUTOMATIC_HEIGHT_LIMIT, input.currentHeight + overflow * ratio);
  if (input.windowTop !== null && input.workAreaBottom !== null) {
    target = Math.min(target, input.workAreaBottom - input.windowTop);
  }
  target = Math.round(target);
  return target - input.currentHeight >= MIN_GROWTH ? target : null;
}

/** A size the program asked for, valid until `until` (ms). */
export interface ExpectedSize extends Size {
  until: number;
}

/**
 * The sizes the program asked for lately. One is not enough: growing in two quick steps, the window may report the
 * first size after the second was asked for, and that report must not pass for the user's own resize.
 */
export type ExpectedSizes = readonly ExpectedSize[];

export function expectSize(earlier: ExpectedSizes, size: Size, nowMs: number): ExpectedSizes {
  return [...earlier.filter((e) => nowMs <= e.until), { ...size, until: nowMs + EXPECTED_SIZE_MS }];
}

/** The window reports a size the program asked for (each side within 1 px) before its deadline. */
export function isExpectedSize(expected: ExpectedSizes, size: Size, nowMs: number): boolean {
  return expected.some(
    (e) => nowMs <= e.until && Math.abs(e.width - size.width) <= 1 && Math.abs(e.height - size.height) <= 1,
  );
}

export interface TrackingState {
  manual: boolean;
  automaticHeight: number;
}

export type TrackingDecision =
  | { kind: 'ignore' }
  | { kind: 'store'; state: TrackingState; stored: Required<StoredSize> };

/**
 * A settled size of the expanded window. A height the program did not set, more than 4 px off the automatic
 * height, switches to manual height for the rest of the page; a width-only change keeps the automatic height.
 */
export function trackSettledSize(
  state: TrackingState,
  size: Size,
  expected: ExpectedSizes,
  nowMs: number,
): TrackingDecision {
  const w = Math.round(size.width);
  const h = Math.round(size.height);
  if (isExpectedSize(expected, { width: w, height: h }, nowMs)) return { kind: 'ignore' };
  if (state.manual) return { kind: 'store', state, stored: { w, h, manualH: true } };
  if (Math.abs(h - state.automaticHeight) > MANUAL_HEIGHT_THRESHOLD) {
    return { kind: 'store', state: { manual: true, automaticHeight: h }, stored: { w, h, manualH: true } };
  }
  return { kind: 'store', state, stored: { w, h, manualH: false } };
}

export type SnapDecision = { kind: 'snap'; to: Size } | { kind: 'record'; size: Size } | { kind: 'none' };

/**
 * Some window managers drop a window to its minimum size when the minimum changes. A report of exactly the
 * expanded minimum while the user is not resizing puts back the last expanded size seen; any other size is
 * remembered as that size.
 */
export function snapBack(size: Size, lastSeen: Size | null, userResizing: boolean): SnapDecision {
  const atMinimum = size.width === MIN_EXPANDED_SIZE.width && size.height === MIN_EXPANDED_SIZE.height;
  if (atMinimum && !userResizing) {
    const elsewhere = lastSeen !== null && !(lastSeen.width === size.width && lastSeen.height === size.height);
    return elsewhere ? { kind: 'snap', to: lastSeen } : { kind: 'none' };
  }
  return { kind: 'record', size };
}

export type ResizeDirection = 'North' | 'South' | 'West' | 'East' | 'NorthEast' | 'SouthEast';

/**
 * One step of a resize by hand: the pointer's travel since the press (document pixels) converted with `ratio`,
 * applied to the edges the handle moves; at least the expanded minimum; the opposite edge of a West or North
 * drag stays where it was.
 */
export function handResize(direction: ResizeDirection, start: Rect, travel: { dx: number; dy: number }, ratio: number): Rect {
  const dx = Math.round(travel.dx * ratio);
  const dy = Math.round(travel.dy * ratio);
  const east = direction === 'East' || direction === 'NorthEast' || direction === 'SouthEast';
  const west = direction === 'West';
  const south = direction === 'South' || direction === 'SouthEast';
  const north = direction === 'North' || direction === 'NorthEast';
  let width = start.width;
  let height = start.height;
  if (east) width += dx;
  if (west) width -= dx;
  if (south) height += dy;
  if (north) height -= dy;
  width = Math.max(MIN_EXPANDED_SIZE.width, width);
  height = Math.max(MIN_EXPANDED_SIZE.height, height);
  return {
    x: west ? start.x + start.width - width : start.x,
    y: north ? start.y + start.height - height : start.y,
    width,
    height,
  };
}

/** Physical pixels to logical ones at a scale factor (a broken factor counts as 1). */
export function toLogical(size: Size, scale: number): Size {
  const s = Number.isFinite(scale) && scale > 0 ? scale : 1;
  return { width: Math.round(size.width / s), height: Math.round(size.height / s) };
}
