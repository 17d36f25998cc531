import { describe, expect, it } from 'vitest';
import { local, localMs, meeting } from '../testing/fixtures';
import { pageOf } from './page';
import { prepareRows } from './rows';
import { createRowFilter, filterRows, type Filters } from './filter';
import { groupLabeller, orderRows, sortAndGroup, type Sort } from './sort';

const NOW = localMs(2026, 3, 15, 12, 0);

/** n past meetings on `day` (March), sorted latest first. */
function days(...plan: [day: number, count: number][]) {
  const rows = plan.flatMap(([day, count]) =>
    Array.from({ length: count }, (_, i) => meeting({ botId: `d${day}-${i}`, startAt: local(2026, 3, day, 10, i) })),
  );
  return sortAndGroup(prepareRows(rows), { key: 'time', direction: 'desc' }, NOW);
}

const layout = (items: ReturnType<typeof pageOf>['items']) =>
  items.map((i) => (i.kind === 'heading' ? `[${i.row.group?.kind}]` : i.row.row.botId));

describe('pageOf', () => {
  it('counts the rows shown and caps a page that no longer exists', () => {
    const rows = days([14, 25]);
    expect(pageOf(rows, 2, 10)).toMatchObject({ page: 2, pageCount: 3, start: 11, end: 20, total: 25 });
    expect(pageOf(rows, 9, 10)).toMatchObject({ page: 3, start: 21, end: 25 });
    expect(pageOf([], 4, 20)).toMatchObject({ page: 1, pageCount: 1, start: 0, end: 0, total: 0, items: [] });
  });

  it('opens each group with a heading, the first row of a page included', () => {
    // Yesterday (3 rows), two days ago (2 rows), then older ones under "Past".
    const rows = days([14, 3], [13, 2], [10, 2]);
    expect(layout(pageOf(rows, 1, 4).items)).toEqual([
      '[yesterday]', 'd14-2', 'd14-1', 'd14-0', '[day]', 'd13-1',
    ]);
    expect(layout(pageOf(rows, 2, 4).items)).toEqual(['[day]', 'd13-0', '[past]', 'd10-1', 'd10-0']);
  });

  it.each<[string, 'time' | 'name', number, boolean[]]>([
    // Today 14:00, tomorrow 09:00 and 10:00 (latest first), each day under its heading: times only.
    ['days under their headings', 'time', 20, [false, false, false]],
    ['a page of "Tomorrow" rows has no heading', 'time', 2, [true, true]],
    ['sorted by title there are no headings', 'name', 20, [true, true, true]],
  ])('an upcoming row shows its day only where no heading names it: %s', (_why, key, size, withDay) => {
    const rows = sortAndGroup(
      prepareRows([
        meeting({ botId: 'a', title: 'A', startAt: local(2026, 3, 16, 9, 0) }),
        meeting({ botId: 'b', title: 'B', startAt: local(2026, 3, 16, 10, 0) }),
        meeting({ botId: 'c', title: 'C', startAt: local(2026, 3, 15, 14, 0) }),
      ]),
      { key, direction: 'desc' },
      NOW,
    );
    const shown = pageOf(rows, 1, size).items.flatMap((i) => (i.kind === 'row' ? [i.withDay] : []));
    expect(shown).toEqual(withDay);
  });

  it('shows no heading on a page that holds a single group', () => {
    const rows = days([14, 3], [13, 2]);
    expect(layout(pageOf(rows, 1, 3).items)).toEqual(['d14-2', 'd14-1', 'd14-0']);
  });
});

describe('a page of the ordered history, labelled page by page', () => {
  // Upcoming today and tomorrow, then yesterday, two days ago (a "Renewal"), three days ago and older ones: which
  // earlier days get a heading depends on the rows that pass the filters.
  const history = prepareRows([
    meeting({ botId: 'old', title: 'Renewal, old', startAt: local(2026, 3, 2, 9, 0) }),
    meeting({ botId: 'y1', title: 'Pricing', startAt: local(2026, 3, 14, 9, 0) }),
    meeting({ botId: 'y2', title: 'Demo', startAt: local(2026, 3, 14, 16, 0) }),
    meeting({ botId: 'd13', title: 'Renewal', startAt: local(2026, 3, 13, 11, 0) }),
    meeting({ botId: 'd12', title: 'Renewal call', startAt: local(2026, 3, 12, 11, 0) }),
    meeting({ botId: 'no-start', title: 'Renewal, undated', startAt: null }),
    meeting({ botId: 'today', title: 'Kick-off', botStatus: 'scheduled', startAt: local(2026, 3, 15, 15, 0) }),
    meeting({ botId: 'tomorrow', title: 'renewal plan', botStatus: 'scheduled', startAt: local(2026, 3, 16, 9, 0) }),
    meeting({ botId: 'earlier', title: 'Standup', startAt: local(2026, 3, 15, 8, 0) }),
  ]);
  const sorts: Sort[] = [
    { key: 'time', direction: 'desc' },
    { key: 'time', direction: 'asc' },
    { key: 'name', direction: 'desc' },
  ];
  const searches = ['', 'renewal', 'renewal c', 'zzz'];

  it.each(sorts.flatMap((sort) => searches.map((search) => [sort.key, sort.direction, search] as const)))(
    'by %s %s, search "%s": the same pages as sorting and labelling every filtered row',
    (key, direction, search) => {
      const sort = { key, direction };
      const filters: Filters = { status: 'all', dateRange: 'all', search };
      const expected = sortAndGroup(filterRows(history, filters, NOW), sort, NOW);
      // The screen filters the ordered history (narrowing key by key) and labels a page at a time.
      const narrow = createRowFilter();
      const ordered = orderRows(history, sort, NOW);
      for (let typed = 0; typed <= search.length; typed++) narrow(ordered, { ...filters, search: search.slice(0, typed) }, NOW);
      const filtered = narrow(ordered, filters, NOW);
      for (const size of [3, 20]) {
        for (const page of [1, 2, 3]) {
          expect(pageOf(filtered, page, size, groupLabeller(filtered, sort, NOW))).toEqual(pageOf(expected, page, size));
        }
      }
    },
  );
});
