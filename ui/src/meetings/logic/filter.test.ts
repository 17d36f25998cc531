import { describe, expect, it } from 'vitest';
import { createRowFilter, filterRows, statusChoices, type Filters } from './filter';
import { local, localMs, meeting } from '../testing/fixtures';
import { prepareRows } from './rows';

const NOW = localMs(2026, 3, 15, 12, 0);
const DAY = 86_400_000;
const at = (offsetMs: number) => new Date(NOW + offsetMs).toISOString();

const rows = prepareRows([
  meeting({ botId: 'ended-1', botStatus: 'ended', title: '  Pricing Review ', startAt: at(-2 * DAY) }),
  meeting({ botId: 'cancelled', botStatus: 'cancelled', title: 'Kick-off', startAt: at(-10 * DAY) }),
  meeting({ botId: 'live', botStatus: 'recording', title: 'Renewal', startAt: at(-600_000) }),
  meeting({ botId: 'ahead', botStatus: 'scheduled', title: 'Quarterly review', startAt: at(10 * DAY) }),
  meeting({ botId: 'no-start', botStatus: 'ended', title: null, startAt: null }),
  meeting({ botId: 'bad-start', botStatus: 'ended', title: 'Garbled', startAt: 'next tuesday' }),
  meeting({ botId: 'future-state', botStatus: 'teleported' as never, title: 'Odd', startAt: at(-DAY) }),
]);

const ids = (filters: Partial<Filters>) =>
  filterRows(rows, { status: 'all', dateRange: 'all', search: '', ...filters }, NOW).map((r) => r.row.botId);

describe('statusChoices', () => {
  it('lists All with every row, then the states that occur in the fixed order, unknown states last by name', () => {
    expect(statusChoices(rows)).toEqual([
      { value: 'all', count: 7 },
      { value: 'recording', count: 1 },
      { value: 'scheduled', count: 1 },
      { value: 'ended', count: 3 },
      { value: 'cancelled', count: 1 },
      { value: 'teleported', count: 1 },
    ]);
  });
});

describe('filterRows', () => {
  it.each<[string, Partial<Filters>, string[]]>([
    ['nothing chosen keeps everything', {}, ['ended-1', 'cancelled', 'live', 'ahead', 'no-start', 'bad-start', 'future-state']],
    ['a status keeps only that state', { status: 'ended' }, ['ended-1', 'no-start', 'bad-start']],
    ['an unknown state can be chosen by its name', { status: 'teleported' }, ['future-state']],
    // 10 days ahead is outside 7 days even though it lies in the future; rows without a usable start stay.
    ['past 7 days measures distance either way', { dateRange: '7d' }, ['ended-1', 'live', 'no-start', 'bad-start', 'future-state']],
    ['past 24 hours', { dateRange: '24h' }, ['live', 'no-start', 'bad-start', 'future-state']],
    ['past 30 days', { dateRange: '30d' }, ['ended-1', 'cancelled', 'live', 'ahead', 'no-start', 'bad-start', 'future-state']],
    ['search is trimmed and ignores case', { search: '  REVIEW ' }, ['ended-1', 'ahead']],
    ['a missing title never matches text', { search: 'untitled' }, []],
    ['the filters combine', { status: 'scheduled', dateRange: '7d', search: 'review' }, []],
  ])('%s', (_why, filters, expected) => {
    expect(ids(filters)).toEqual(expected);
  });

  it('keeps a row exactly one day away inside "Past 24 hours"', () => {
    const edge = prepareRows([meeting({ botId: 'edge', startAt: local(2026, 3, 14, 12, 0) })]);
    expect(filterRows(edge, { status: 'all', dateRange: '24h', search: '' }, NOW)).toHaveLength(1);
  });
});

describe('createRowFilter', () => {
  it('matches filterRows through a search typed, corrected and combined with other filters', () => {
    const filter = createRowFilter();
    const steps: Array<Partial<Filters>> = [
      { search: 'r' },
      { search: 're' },
      { search: 'rev' },
      { search: ' REVI' },
      { search: 'rev' },
      { search: 'rev', status: 'scheduled' },
      { search: 'rev' },
      { search: 'rev', dateRange: '7d' },
      { search: 'revi' },
      { search: 'new' },
      { search: 'e', status: 'ended' },
      { search: 'ed', status: 'ended' },
      { search: '' },
    ];
    for (const step of steps) {
      const filters = { status: 'all', dateRange: 'all' as const, search: '', ...step };
      expect(filter(rows, filters, NOW), JSON.stringify(step)).toEqual(filterRows(rows, filters, NOW));
    }
    // Another history, or another minute, starts from every row again.
    const fewer = rows.slice(0, 2);
    expect(filter(fewer, { status: 'all', dateRange: 'all', search: '' }, NOW)).toEqual(fewer);
    expect(filter(fewer, { status: 'all', dateRange: '7d', search: '' }, NOW)).toEqual([rows[0]]);
    expect(filter(fewer, { status: 'all', dateRange: '7d', search: '' }, NOW + 6 * DAY)).toEqual([]);
  });

  it('hands back the last result when a longer search drops nothing', () => {
    const filter = createRowFilter();
    const first = filter(rows, { status: 'all', dateRange: 'all', search: 'revi' }, NOW);
    expect(filter(rows, { status: 'all', dateRange: 'all', search: 'review' }, NOW)).toBe(first);
    expect(filter(rows, { status: 'all', dateRange: 'all', search: 'pricing review' }, NOW)).toHaveLength(1);
  });
});
