import { describe, expect, it } from 'vitest';
import { assignLines, type Lines, NO_LINES } from './lines';

/** The page `rows` as drawn from nothing: line-0, line-1, … */
const drawn = (...rows: string[]): Lines => assignLines(NO_LINES, rows, true);

/**
 * The lines the table takes out and puts back: the framework keeps a line in place while its old position grows
 * along the new page, and moves every other line it keeps (a moved line is styled and laid out afresh).
 */
function moved(before: Lines, after: Lines): string[] {
  const position = new Map(before.lines.map(([, line], index) => [line, index]));
  let last = -1;
  const out: string[] = [];
  for (const [, line] of after.lines) {
    const at = position.get(line);
    if (at === undefined) continue;
    if (at < last) out.push(line);
    else last = at;
  }
  return out;
}

describe('assignLines', () => {
  const page = drawn('a', 'b', 'c', 'd', 'e', 'f');

  it.each([
    // [why, next page, lines it takes, lines that move]
    ['rows that stay keep their lines; newcomers take the lines that left, in place', ['b', 'x', 'd', 'y', 'f'], ['line-1', 'line-2', 'line-3', 'line-4', 'line-5'], []],
    ['a newcomer takes a line between its neighbours, not the first free one', ['c', 'x', 'f'], ['line-2', 'line-3', 'line-5'], []],
    ['all new: every line drawn over where it is', ['u', 'v', 'w'], ['line-0', 'line-1', 'line-2'], []],
    ['more newcomers than free lines: new lines for the rest', ['x', 'y', 'a', 'b', 'c', 'd', 'e', 'f'], ['line-6', 'line-7', 'line-0', 'line-1', 'line-2', 'line-3', 'line-4', 'line-5'], []],
    ['newcomers above the rows that stay take the free lines above them', ['x', 'y', 'e', 'f'], ['line-0', 'line-1', 'line-4', 'line-5'], []],
    // Handing the bottom line up would move it, or every line below it: a new line goes in instead.
    ['a newcomer on top of a full page gets a new line', ['x', 'a', 'b', 'c', 'd', 'e'], ['line-6', 'line-0', 'line-1', 'line-2', 'line-3', 'line-4'], []],
    ['a newcomer below its place among free lines takes one that moves', ['e', 'x', 'y'], ['line-4', 'line-5', 'line-0'], ['line-0']],
  ])('%s', (_why, rows, lines, moves) => {
    const next = assignLines(page, rows, true);
    expect(next.lines.map(([, line]) => line)).toEqual(lines);
    expect(next.lines.map(([row]) => row)).toEqual(rows);
    expect(moved(page, next)).toEqual(moves);
  });

  it('hands no line on when told not to (a line has the focus): newcomers get new lines, nothing moves', () => {
    const next = assignLines(page, ['x', 'a', 'b', 'c', 'd', 'e'], false);
    expect(next.lines.map(([, line]) => line)).toEqual(['line-6', 'line-0', 'line-1', 'line-2', 'line-3', 'line-4']);
    expect(moved(page, next)).toEqual([]);
    expect(assignLines(next, ['y'], false).lines).toEqual([['y', 'line-7']]);
  });
});
