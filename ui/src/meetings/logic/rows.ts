import type { MeetingRow } from '../../api';

export const DAY_MS = 86_400_000;
/** A meeting without a known end counts as over this long after its start. */
export const ASSUMED_LENGTH_MS = 4 * 60 * 60 * 1000;

/**
 * A history row with what every derivation needs read once: parsing 5,000 dates on each keystroke or comparison
 * is what would make a large history stall, so the list parses a response once and keeps the result.
 */
export interface PreparedRow {
  row: MeetingRow;
  /** `startAt` in ms, or null when missing or unparseable. */
  startMs: number | null;
  /**
   * Local midnight of the start's calendar day, or null without a start. Working out a local day builds dates in
   * the user's time zone, which is slow enough that doing it for 5,000 rows on each keystroke shows; the day does
   * not change with the clock, so it is read once here.
   */
  startDayMs: number | null;
  /** `endAt` in ms, or null when missing or unparseable. */
  endMs: number | null;
  /** The trimmed title, or null when there is none (the screen shows its "Untitled Meeting"). */
  title: string | null;
  /** The title as search and name sorting see it: trimmed, lower-cased, "" when missing. */
  titleKey: string;
}

export function startOfLocalDay(ms: number): number {
  const d = new Date(ms);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

function parseInstant(value: unknown): number | null {
  if (typeof value !== 'string' || value === '') return null;
  const ms = Date.parse(value);
  return Number.isFinite(ms) ? ms : null;
}

/**
 * `startOfLocalDay` for many instants in a row: the service lists meetings in time order, so most fall in the day of
 * the one before, and a comparison with that day's bounds saves building two dates in the local time zone.
 */
function localDays(): (ms: number) => number {
  let start = 0;
  let end = -Infinity;
  return (ms) => {
    if (ms >= start && ms < end) return start;
    const d = new Date(ms);
    start = new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
    end = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1).getTime();
    return start;
  };
}

/** Reads a response's rows once; anything malformed in a row degrades to "missing", never to an exception. */
export function prepareRows(rows: readonly MeetingRow[] | null | undefined): PreparedRow[] {
  if (!Array.isArray(rows)) return [];
  const out: PreparedRow[] = [];
  const dayOf = localDays();
  for (const row of rows) {
    if (!row || typeof row !== 'object') continue;
    const rawTitle = typeof row.title === 'string' ? row.title.trim() : '';
    const startMs = parseInstant(row.startAt);
    out.push({
      row,
      startMs,
      startDayMs: startMs === null ? null : dayOf(startMs),
      endMs: parseInstant(row.endAt),
      title: rawTitle === '' ? null : rawTitle,
      titleKey: rawTitle.toLowerCase(),
    });
  }
  return out;
}
