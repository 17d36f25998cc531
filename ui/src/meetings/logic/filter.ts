import { DAY_MS, type PreparedRow } from './rows';
import { isKnownStatus, STATUS_ORDER } from './status';

export type DateRange = 'all' | '24h' | '7d' | '30d';
/** `all` or a bot state (possibly one this version does not know). */
export type StatusFilter = string;

export interface Filters {
  status: StatusFilter;
  dateRange: DateRange;
  search: string;
}

export const DATE_RANGES: readonly DateRange[] = ['all', '24h', '7d', '30d'];

const RANGE_DAYS: Record<Exclude<DateRange, 'all'>, number> = { '24h': 1, '7d': 7, '30d': 30 };

export interface StatusChoice {
  /** `all` or the state. */
  value: string;
  count: number;
}

/**
 * "All" with the count of every row, then each state that occurs, in the filter's fixed order; states this
 * version does not know follow, in the order they first appear, each counted under its own name.
 */
export function statusChoices(rows: readonly PreparedRow[]): StatusChoice[] {
  const counts = new Map<string, number>();
  for (const { row } of rows) {
    const status = typeof row.botStatus === 'string' ? row.botStatus : '';
    counts.set(status, (counts.get(status) ?? 0) + 1);
  }
  const choices: StatusChoice[] = [{ value: 'all', count: rows.length }];
  for (const status of STATUS_ORDER) {
    const count = counts.get(status);
    if (count) choices.push({ value: status, count });
  }
  for (const [status, count] of counts) {
    if (!isKnownStatus(status)) choices.push({ value: status, count });
  }
  return choices;
}

/** Status, then date range (rows without a start always pass), then the title search. */
export function filterRows(rows: readonly PreparedRow[], filters: Filters, nowMs: number): PreparedRow[] {
  const needle = filters.search.trim().toLowerCase();
  const rangeMs = filters.dateRange === 'all' ? null : RANGE_DAYS[filters.dateRange] * DAY_MS;
  return rows.filter((prepared) => {
    if (filters.status !== 'all' && prepared.row.botStatus !== filters.status) return false;
    if (rangeMs !== null && prepared.startMs !== null && Math.abs(nowMs - prepared.startMs) > rangeMs) return false;
    return needle === '' || prepared.titleKey.includes(needle);
  });
}

/**
 * `filterRows` for a search typed key by key: while only the search grows (the new text contains the last one), the
 * rows that matched before are the only candidates, so it filters the last result instead of the whole history.
 * When nothing drops out it hands back the last result itself, so what is built from it need not be built again.
 */
export function createRowFilter(): (rows: readonly PreparedRow[], filters: Filters, nowMs: number) => PreparedRow[] {
  let last: { rows: readonly PreparedRow[]; status: string; dateRange: DateRange; nowMs: number; needle: string; result: PreparedRow[] } | null =
    null;
  return (rows, filters, nowMs) => {
    const needle = filters.search.trim().toLowerCase();
    const narrowing =
      last !== null &&
      last.rows === rows &&
      last.status === filters.status &&
      last.dateRange === filters.dateRange &&
      last.nowMs === nowMs &&
      needle.includes(last.needle);
    let result: PreparedRow[];
    if (narrowing && last !== null) {
      const previous = last.result;
      result = needle === last.needle ? previous : previous.filter((prepared) => prepared.titleKey.includes(needle));
      if (result.length === previous.length) result = previous;
    } else {
      result = filterRows(rows, filters, nowMs);
    }
    last = { rows, status: filters.status, dateRange: filters.dateRange, nowMs, needle, result };
    return result;
  };
}
