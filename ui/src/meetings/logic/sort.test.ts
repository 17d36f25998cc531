import { describe, expect, it } from 'vitest';
import { local, localMs, meeting } from '../testing/fixtures';
import { pageOf } from './page';
import { prepareRows } from './rows';
import { dayDifference, nextSort, sortAndGroup, type DisplayRow, type GroupLabel, type Sort } from './sort';

const byTime: Sort = { key: 'time', direction: 'desc' };

/** The rows as "id:label" so a table reads like the screen. */
function shown(rows: DisplayRow[]): string[] {
  const label = (g: GroupLabel | null) => {
    if (!g) return '-';
    if (g.kind !== 'day') return g.kind;
    const d = new Date(g.startMs);
    return `${d.getMonth() + 1}/${d.getDate()}`;
  };
  return rows.map((r) => `${r.row.botId}:${label(r.group)}`);
}

describe('dayDifference', () => {
  it.each([
    ['same day, just before midnight', local(2026, 1, 31, 23, 59), localMs(2026, 1, 31, 0, 1), 0],
    ['across midnight', local(2026, 2, 1, 0, 5), localMs(2026, 1, 31, 23, 55), 1],
    ['across a month end backwards', local(2026, 2, 28, 23, 0), localMs(2026, 3, 1, 1, 0), -1],
    ['across a year end', local(2026, 12, 31, 9, 0), localMs(2027, 1, 2, 9, 0), -2],
    ['a leap day', local(2028, 2, 29, 12, 0), localMs(2028, 3, 1, 8, 0), -1],
  ])('%s', (_why, start, now, expected) => {
    expect(dayDifference(Date.parse(start), now)).toBe(expected);
  });
});

describe('sortAndGroup by time', () => {
  // Just after midnight on the first of a month: "yesterday" is the last day of the previous month.
  const NOW = localMs(2026, 3, 1, 0, 30);
  const rows = prepareRows([
    meeting({ botId: 'week-ago', startAt: local(2026, 2, 22, 10, 0) }),
    meeting({ botId: 'yesterday-late', startAt: local(2026, 2, 28, 23, 50) }),
    meeting({ botId: 'yesterday-early', startAt: local(2026, 2, 28, 9, 0) }),
    meeting({ botId: 'three-days', startAt: local(2026, 2, 26, 15, 0) }),
    meeting({ botId: 'earlier-today', startAt: local(2026, 3, 1, 0, 0) }),
    meeting({ botId: 'no-start', startAt: null }),
    meeting({ botId: 'bad-start', startAt: 'soon' }),
    meeting({ botId: 'in-an-hour', botStatus: 'scheduled', startAt: local(2026, 3, 1, 1, 30) }),
    meeting({ botId: 'tomorrow', botStatus: 'scheduled', startAt: local(2026, 3, 2, 9, 0) }),
    meeting({ botId: 'in-3-days', botStatus: 'scheduled', startAt: local(2026, 3, 4, 9, 0) }),
    meeting({ botId: 'right-now', botStatus: 'scheduled', startAt: new Date(NOW).toISOString() }),
  ]);

  it('puts upcoming (from now on) before past, latest first, with the two latest past days named', () => {
    expect(shown(sortAndGroup(rows, byTime, NOW))).toEqual([
      'in-3-days:3/4',
      'tomorrow:tomorrow',
      'in-an-hour:today',
      'right-now:today',
      // Something that began earlier today is past, and "Past", above yesterday.
      'earlier-today:past',
      'yesterday-late:yesterday',
      'yesterday-early:yesterday',
      'three-days:2/26',
      'week-ago:past',
      // Missing and unparseable starts sort as the epoch, at the very end.
      'no-start:past',
      'bad-start:past',
    ]);
  });

  it('reverses both parts for earliest first and keeps the labels', () => {
    expect(shown(sortAndGroup(rows, { key: 'time', direction: 'asc' }, NOW)).slice(0, 6)).toEqual([
      'right-now:today',
      'in-an-hour:today',
      'tomorrow:tomorrow',
      'in-3-days:3/4',
      'no-start:past',
      'bad-start:past',
    ]);
  });

  it('names only past days that exist: a gap does not shift "Yesterday" onto an older day', () => {
    const sparse = prepareRows([
      meeting({ botId: 'four-days', startAt: local(2026, 2, 25, 10, 0) }),
      meeting({ botId: 'nine-days', startAt: local(2026, 2, 20, 10, 0) }),
      meeting({ botId: 'a-month', startAt: local(2026, 1, 30, 10, 0) }),
    ]);
    expect(shown(sortAndGroup(sparse, byTime, NOW))).toEqual(['four-days:2/25', 'nine-days:2/20', 'a-month:past']);
  });
});

describe('sortAndGroup by name', () => {
  const NOW = localMs(2026, 5, 31, 22, 0);
  const rows = prepareRows([
    meeting({ botId: 'z-tomorrow', title: 'zeta', startAt: local(2026, 6, 1, 8, 0) }),
    meeting({ botId: 'b-today', title: 'Beta', startAt: local(2026, 5, 31, 23, 0) }),
    meeting({ botId: 'a-tomorrow', title: 'alpha', startAt: local(2026, 6, 1, 18, 0) }),
    meeting({ botId: 'past-c', title: '  charlie', startAt: local(2026, 5, 2, 8, 0) }),
    meeting({ botId: 'past-untitled', title: null, startAt: local(2026, 5, 30, 8, 0) }),
    meeting({ botId: 'past-a', title: 'Alpha', startAt: local(2026, 5, 29, 8, 0) }),
  ]);

  it('orders upcoming by day then title, past by title (a missing title first), without groups', () => {
    expect(shown(sortAndGroup(rows, { key: 'name', direction: 'desc' }, NOW))).toEqual([
      'b-today:-',
      'a-tomorrow:-',
      'z-tomorrow:-',
      'past-untitled:-',
      'past-a:-',
      'past-c:-',
    ]);
  });

  it('shows no group headings', () => {
    const page = pageOf(sortAndGroup(rows, { key: 'name', direction: 'desc' }, NOW), 1, 20);
    expect(page.items.every((i) => i.kind === 'row')).toBe(true);
  });
});

describe('nextSort', () => {
  it.each<[string, Sort, 'time' | 'name', Sort]>([
    ['Meeting from Date starts descending', byTime, 'name', { key: 'name', direction: 'desc' }],
    ['Date again flips', byTime, 'time', { key: 'time', direction: 'asc' }],
    ['Date again flips back', { key: 'time', direction: 'asc' }, 'time', byTime],
    ['Meeting again changes nothing', { key: 'name', direction: 'desc' }, 'name', { key: 'name', direction: 'desc' }],
    ['Date from Meeting starts descending', { key: 'name', direction: 'asc' }, 'time', byTime],
  ])('%s', (_why, current, clicked, expected) => {
    expect(nextSort(current, clicked)).toEqual(expected);
  });
});
