/** Where a section sits, relative to the top of the scrolling area's visible part. */
export interface SectionBox {
  top: number;
  bottom: number;
}

/** How far below the top of the scrolling area the band starts: under the sticky bar. */
export const BAND_TOP_OFFSET = 104;
/** Share of the scrolling area's height, from its bottom, that the band leaves out. */
export const BAND_BOTTOM_SHARE = 0.55;

/**
 * The active section: the first, in display order, that reaches into the band from 104 px below the top of the
 * scrolling area to 55 % of its height above its bottom; when none does, the one that was active stays.
 */
export function activeSectionIndex(boxes: SectionBox[], viewportHeight: number, previous: number): number {
  const bandTop = BAND_TOP_OFFSET;
  const bandBottom = viewportHeight * (1 - BAND_BOTTOM_SHARE);
  const index = boxes.findIndex((box) => box.bottom > bandTop && box.top < bandBottom);
  return index >= 0 ? index : previous;
}
