import type { PreparedRow } from './rows';
import type { DisplayRow } from './sort';

export const PAGE_SIZES = [10, 20, 50] as const;
export type PageSize = (typeof PAGE_SIZES)[number];

export interface Page {
  /** The page actually shown: the one asked for, capped at the last page (1 when there is nothing). */
  page: number;
  pageCount: number;
  /** 1-based position of the first and last row shown; 0 and 0 when there is nothing. */
  start: number;
  end: number;
  total: number;
  /** The page's rows, each with a group heading before it where a new group begins. */
  items: PageItem[];
}

/**
 * A row shows its day in the date column when it is upcoming and no heading on the page names that day (sorted by
 * title, or a page of a single group): an upcoming row otherwise shows only its time.
 */
export type PageItem = { kind: 'heading'; row: DisplayRow } | { kind: 'row'; row: DisplayRow; withDay: boolean };

/**
 * One page of the sorted rows. A heading goes before each row whose group differs from the row above (the page's
 * first row always opens its group), and only when the page shows more than one group: a lone heading says nothing.
 * Ordered rows not labelled yet come with their labeller (`groupLabeller`), which then labels only the page's rows.
 */
export function pageOf(rows: readonly DisplayRow[], requestedPage: number, size: number): Page;
export function pageOf(
  rows: readonly PreparedRow[],
  requestedPage: number,
  size: number,
  label: (row: PreparedRow) => DisplayRow,
): Page;
export function pageOf(
  rows: readonly PreparedRow[],
  requestedPage: number,
  size: number,
  label?: (row: PreparedRow) => DisplayRow,
): Page {
  const total = rows.length;
  const pageCount = Math.max(1, Math.ceil(total / size));
  const page = Math.min(Math.max(1, Math.floor(requestedPage) || 1), pageCount);
  const onPage = rows.slice((page - 1) * size, page * size);
  const slice = label ? onPage.map(label) : (onPage as DisplayRow[]);

  const groups = new Set(slice.map((r) => r.groupKey).filter((k) => k !== null));
  const items: PageItem[] = [];
  let previous: string | null | undefined;
  for (const row of slice) {
    if (groups.size > 1 && row.groupKey !== null && row.groupKey !== previous) items.push({ kind: 'heading', row });
    const headed = groups.size > 1 && row.groupKey !== null;
    items.push({ kind: 'row', row, withDay: row.section === 'upcoming' && !headed });
    previous = row.groupKey;
  }
  return {
    page,
    pageCount,
    start: total === 0 ? 0 : (page - 1) * size + 1,
    end: (page - 1) * size + slice.length,
    total,
    items,
  };
}
