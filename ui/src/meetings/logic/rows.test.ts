import { describe, expect, it } from 'vitest';
import { local, meeting } from '../testing/fixtures';
import { prepareRows, startOfLocalDay } from './rows';

describe('prepareRows', () => {
  it('gives each start its own local day, whatever the order of the rows', () => {
    // Around midnight both ways, a month's and a year's end, back to an earlier day, and a row without a start.
    const starts = [
      local(2026, 3, 15, 23, 59),
      local(2026, 3, 16, 0, 0),
      local(2026, 3, 15, 0, 0),
      local(2026, 3, 14, 23, 59),
      local(2026, 3, 31, 12, 0),
      local(2026, 4, 1, 0, 30),
      null,
      local(2026, 12, 31, 23, 0),
      local(2027, 1, 1, 1, 0),
      local(2026, 3, 16, 12, 0),
    ];
    const rows = prepareRows(starts.map((startAt, i) => meeting({ botId: `b${i}`, startAt })));
    expect(rows.map((r) => r.startDayMs)).toEqual(starts.map((s) => (s === null ? null : startOfLocalDay(Date.parse(s)))));
  });
});
