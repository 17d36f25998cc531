import { startOfLocalDay, type PreparedRow } from './rows';

export type SortKey = 'time' | 'name';
export type SortDirection = 'asc' | 'desc';

export interface Sort {
  key: SortKey;
  direction: SortDirection;
}

/** A group label: a fixed word, or a day shown as weekday, month and day. */
export type GroupLabel =
  | { kind: 'today' }
  | { kind: 'tomorrow' }
  | { kind: 'yesterday' }
  | { kind: 'past' }
  | { kind: 'day'; startMs: number };

export interface DisplayRow extends PreparedRow {
  section: 'upcoming' | 'past';
  group: GroupLabel | null;
  /** Equal for rows of one group, so a page can tell where a group begins. */
  groupKey: string | null;
}

/**
 * Local calendar days from today to the day of `ms`: 1 for tomorrow, -1 for yesterday. Rounded, because a day
 * that crosses a daylight-saving change is 23 or 25 hours long.
 */
export function dayDifference(ms: number, nowMs: number): number {
  return Math.round((startOfLocalDay(ms) - startOfLocalDay(nowMs)) / 86_400_000);
}

/** `dayDifference` for a row with a start, from its day read once and today's midnight. */
function daysFrom(row: PreparedRow, todayMs: number): number {
  return Math.round(((row.startDayMs as number) - todayMs) / 86_400_000);
}

const collator = new Intl.Collator(undefined, { sensitivity: 'base' });

function byTitle(a: PreparedRow, b: PreparedRow): number {
  return collator.compare(a.titleKey, b.titleKey);
}

// The display row last built for each prepared row. A search or a sort usually leaves a row in its section and group,
// and then hands back the same object: a keystroke on a big history does not copy every row, and the rows on the
// page keep their identity.
const built = new WeakMap<PreparedRow, DisplayRow>();

// The labels without a day, shared by every row that carries one (a history of thousands builds them once).
const TODAY: GroupLabel = Object.freeze({ kind: 'today' });
const TOMORROW: GroupLabel = Object.freeze({ kind: 'tomorrow' });
const YESTERDAY: GroupLabel = Object.freeze({ kind: 'yesterday' });
const PAST: GroupLabel = Object.freeze({ kind: 'past' });

/** A day label's key is the row's own start day: a day label always names the day of its row's start. */
function withGroup(row: PreparedRow, section: DisplayRow['section'], group: GroupLabel | null): DisplayRow {
  const groupKey = !group ? null : group.kind === 'day' ? `day:${row.startDayMs}` : group.kind;
  const last = built.get(row);
  if (last && last.section === section && last.groupKey === groupKey) return last;
  // Spelled out rather than spread: for thousands of rows at the list's first paint the literal is much cheaper.
  const display: DisplayRow = {
    row: row.row,
    startMs: row.startMs,
    startDayMs: row.startDayMs,
    endMs: row.endMs,
    title: row.title,
    titleKey: row.titleKey,
    section,
    group,
    groupKey,
  };
  built.set(row, display);
  return display;
}

function upcomingLabel(row: PreparedRow, todayMs: number): GroupLabel {
  const diff = daysFrom(row, todayMs);
  if (diff === 0) return TODAY;
  if (diff === 1) return TOMORROW;
  return { kind: 'day', startMs: row.startMs as number };
}

/**
 * The rows in display order: upcoming (a start at or after now) followed by past (everything else, including rows
 * without a usable start), each part ordered by the sort. The order does not depend on the filters, so the screen
 * orders the whole history once per list, sort and minute, and a search filters the ordered rows (a filter keeps
 * their order) instead of sorting thousands of rows again on each keystroke.
 */
export function orderRows(rows: readonly PreparedRow[], sort: Sort, nowMs: number): PreparedRow[] {
  const upcoming: PreparedRow[] = [];
  const past: PreparedRow[] = [];
  for (const row of rows) (isUpcoming(row, nowMs) ? upcoming : past).push(row);
  if (sort.key === 'name') {
    // Upcoming by calendar day first: the next meetings stay on top, alphabetical within a day.
    upcoming.sort((a, b) => (a.startDayMs as number) - (b.startDayMs as number) || byTitle(a, b));
    past.sort(byTitle);
  } else {
    // A missing start sorts as the epoch.
    const sign = sort.direction === 'desc' ? -1 : 1;
    const byStart = (a: PreparedRow, b: PreparedRow) => sign * ((a.startMs ?? 0) - (b.startMs ?? 0));
    upcoming.sort(byStart);
    past.sort(byStart);
  }
  return upcoming.concat(past);
}

function isUpcoming(row: PreparedRow, nowMs: number): boolean {
  return row.startMs !== null && row.startMs >= nowMs;
}

/**
 * How each of the rows (ordered by `orderRows`, then perhaps filtered) is labelled: its section and its group. The
 * groups depend on every row shown (the two most recent earlier days among them get their own heading), so this
 * reads them all once; the display rows themselves are built only for the rows asked for, a page at a time.
 */
export function groupLabeller(rows: readonly PreparedRow[], sort: Sort, nowMs: number): (row: PreparedRow) => DisplayRow {
  if (sort.key === 'name') return (row) => withGroup(row, isUpcoming(row, nowMs) ? 'upcoming' : 'past', null);
  const todayMs = startOfLocalDay(nowMs);
  // The two most recent earlier days get their own heading; everything older, and anything earlier today, is "Past".
  let first = -Infinity;
  let second = -Infinity;
  for (const row of rows) {
    if (row.startMs === null || isUpcoming(row, nowMs)) continue;
    const diff = daysFrom(row, todayMs);
    if (diff >= 0 || diff === first || diff === second) continue;
    if (diff > first) {
      second = first;
      first = diff;
    } else if (diff > second) {
      second = diff;
    }
  }
  const pastLabel = (row: PreparedRow): GroupLabel => {
    if (row.startMs === null) return PAST;
    const diff = daysFrom(row, todayMs);
    if (diff >= 0 || (diff !== first && diff !== second)) return PAST;
    return diff === -1 ? YESTERDAY : { kind: 'day', startMs: row.startMs };
  };
  return (row) =>
    isUpcoming(row, nowMs) ? withGroup(row, 'upcoming', upcomingLabel(row, todayMs)) : withGroup(row, 'past', pastLabel(row));
}

/** Every row ordered and labelled: `orderRows` and `groupLabeller` at once. */
export function sortAndGroup(rows: readonly PreparedRow[], sort: Sort, nowMs: number): DisplayRow[] {
  const ordered = orderRows(rows, sort, nowMs);
  return ordered.map(groupLabeller(ordered, sort, nowMs));
}

/**
 * What a click on a column heading does: another key starts latest first; "Date" again flips the direction;
 * "Meeting" again changes nothing.
 */
export function nextSort(current: Sort, clicked: SortKey): Sort {
  if (clicked !== current.key) return { key: clicked, direction: 'desc' };
  if (clicked === 'time') return { key: 'time', direction: current.direction === 'desc' ? 'asc' : 'desc' };
  return current;
}
