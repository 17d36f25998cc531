import { describe, expect, it } from 'vitest';
import type { MeetingRow } from '../../api';
import { localMs, meeting } from '../testing/fixtures';
import { prepareRows } from './rows';
import { deletableIds, deleteRequestBody, headerCheckbox, isSelectable, toggleAll } from './selection';

const NOW = localMs(2026, 3, 15, 12, 0);
const HOUR = 3_600_000;
const at = (offsetMs: number) => new Date(NOW + offsetMs).toISOString();

describe('isSelectable', () => {
  it.each<[string, Partial<MeetingRow>, boolean]>([
    ['ended with an end in the past', { startAt: at(-3 * HOUR), endAt: at(-2 * HOUR) }, true],
    ['a joined bot, even long ago', { botStatus: 'joined', startAt: at(-9 * HOUR), endAt: at(-8 * HOUR) }, false],
    ['a recording bot', { botStatus: 'recording', startAt: at(-9 * HOUR), endAt: at(-8 * HOUR) }, false],
    ['no start', { startAt: null, endAt: at(-HOUR) }, false],
    ['an unparseable start', { startAt: 'yesterday', endAt: at(-HOUR) }, false],
    ['started an hour ago without an end (assumed 4 h long)', { startAt: at(-HOUR) }, false],
    ['started five hours ago without an end', { startAt: at(-5 * HOUR) }, true],
    ['an unparseable end counts as missing', { startAt: at(-5 * HOUR), endAt: 'later' }, true],
    ['an end still ahead', { startAt: at(-HOUR), endAt: at(HOUR) }, false],
    ['upcoming', { botStatus: 'scheduled', startAt: at(HOUR), endAt: at(2 * HOUR) }, false],
    ['a row without its id', { botId: '', startAt: at(-30 * HOUR) }, false],
    ['a cancelled meeting that is over', { botStatus: 'cancelled', startAt: at(-48 * HOUR), endAt: at(-47 * HOUR) }, true],
  ])('%s → %s', (_why, fields, expected) => {
    const [row] = prepareRows([meeting({ botId: 'x', ...fields })]);
    expect(isSelectable(row, NOW)).toBe(expected);
  });
});

describe('the header checkbox', () => {
  const page = prepareRows([
    meeting({ botId: 'a', startAt: at(-30 * HOUR) }),
    meeting({ botId: 'b', startAt: at(-40 * HOUR) }),
    meeting({ botId: 'live', botStatus: 'recording', startAt: at(-HOUR) }),
  ]);

  it('is mixed while some selectable rows are chosen, checked when all are', () => {
    expect(headerCheckbox(page, new Set(), NOW)).toEqual({ checked: false, indeterminate: false, disabled: false });
    expect(headerCheckbox(page, new Set(['a']), NOW)).toEqual({ checked: false, indeterminate: true, disabled: false });
    expect(headerCheckbox(page, new Set(['a', 'b']), NOW)).toEqual({ checked: true, indeterminate: false, disabled: false });
  });

  it('selects the selectable rows of the page, keeps other pages, and deselects them when all were chosen', () => {
    const fromOtherPage = new Set(['elsewhere']);
    const all = toggleAll(page, fromOtherPage, NOW);
    expect([...all].sort()).toEqual(['a', 'b', 'elsewhere']);
    expect([...toggleAll(page, all, NOW)]).toEqual(['elsewhere']);
    expect([...toggleAll(page, new Set(['a']), NOW)].sort()).toEqual(['a', 'b']);
  });

  it('is disabled on a page with nothing selectable', () => {
    expect(headerCheckbox(page.slice(2), new Set(), NOW).disabled).toBe(true);
  });
});

describe('deletableIds', () => {
  it('sends only rows that are still in the list and still over, once each', () => {
    const rows = prepareRows([
      meeting({ botId: 'over', startAt: at(-30 * HOUR) }),
      // Selected while it was over, then a poll said the bot is back in the meeting.
      meeting({ botId: 'now-live', botStatus: 'recording', startAt: at(-30 * HOUR) }),
      meeting({ botId: 'upcoming', botStatus: 'scheduled', startAt: at(HOUR) }),
      meeting({ botId: 'over', startAt: at(-30 * HOUR) }),
    ]);
    const selected = new Set(['over', 'now-live', 'upcoming', 'gone-from-list']);
    const ids = deletableIds(rows, selected, NOW);
    expect(ids).toEqual(['over']);
    expect(deleteRequestBody('org-1', ids)).toEqual({ organizationId: 'org-1', botIds: ['over'] });
  });
});
