/**
 * Which table line draws each row of a page. Lines are named `line-<n>`; `lines` is the last page's rows in order,
 * each with its line.
 */
export interface Lines {
  lines: ReadonlyArray<readonly [row: string, line: string]>;
  /** The number of the next new line. */
  next: number;
}

export const NO_LINES: Lines = { lines: [], next: 0 };

/**
 * The lines of the next page's rows (`rows`, each named once). A row that stays keeps its line. With `handOn`, a row
 * that comes onto the page takes a line whose row left, so that the line is drawn over rather than built afresh;
 * among those, one that sits between the rows around it in the table (which leaves every line where it is), else
 * one that has to move, else a new line. Without it, every row that comes gets a new line.
 */
export function assignLines(before: Lines, rows: readonly string[], handOn: boolean): Lines {
  const old = new Map(before.lines.map(([row, line], index) => [row, { line, index }]));
  // The free lines, in table order.
  const wanted = new Set(rows);
  const free = handOn ? before.lines.flatMap(([row, line], index) => (wanted.has(row) ? [] : [{ line, index }])) : [];
  // For each row, the table position of the next staying row after it.
  const nextStaying: number[] = new Array(rows.length);
  let following = Infinity;
  for (let i = rows.length - 1; i >= 0; i--) {
    nextStaying[i] = following;
    const stays = old.get(rows[i]);
    if (stays) following = stays.index;
  }
  let next = before.next;
  let last = -1;
  const lines = rows.map((row, i) => {
    const stays = old.get(row);
    if (stays) {
      last = stays.index;
      return [row, stays.line] as const;
    }
    let at = free.findIndex((f) => f.index > last && f.index < nextStaying[i]);
    if (at < 0) at = free.findIndex((f) => f.index < last);
    if (at < 0) return [row, `line-${next++}`] as const;
    const [taken] = free.splice(at, 1);
    if (taken.index > last) last = taken.index;
    return [row, taken.line] as const;
  });
  return { lines, next };
}
