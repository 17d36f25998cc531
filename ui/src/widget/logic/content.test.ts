import { describe, expect, it } from 'vitest';
import type { CoachingTurn } from '../../coaching';
import type { StreamingTip } from '../../live';
import { applyEndEvent, feedShowsIdle, generatingNewTip, initialEndState, scoreColor, tipShown, tipTime, unreadCount, peekText, type EndEvent } from './content';
import { effectiveMode, readWidgetMode } from './palette';

const turn = (id: string, createdAt: string | undefined, source: 'auto' | 'ask' = 'auto'): CoachingTurn => ({
  id,
  hint: `hint ${id}`,
  source,
  createdAt,
});
const streaming: StreamingTip = {
  kind: 'auto.hint',
  id: 's1',
  hint: 'being written',
  createdAt: '2026-01-01T10:00:00Z',
  generationId: 'g1',
};

describe('the tip shown', () => {
  it('is the tip being written, whatever is finished', () => {
    expect(tipShown(streaming, [turn('a', '2026-01-01T11:00:00Z')], [])).toMatchObject({ id: 's1', streaming: true });
  });

  it('is otherwise the newest finished tip of the stream and the history together', () => {
    const live = [{ ...turn('a', '2026-01-01T10:00:00Z'), hint: 'live text' }];
    const history = [{ ...turn('a', '2026-01-01T10:00:00Z'), hint: 'old text' }, turn('o', '2026-01-01T09:00:00Z')];
    expect(tipShown(null, live, history)).toEqual({ id: 'a', hint: 'live text', createdAt: '2026-01-01T10:00:00Z', streaming: false });
  });

  it('is nothing before any tip', () => {
    expect(tipShown(null, [turn('q', 'x', 'ask')], [])).toBeNull();
  });

  it('counts as being generated only while pending and nothing is streaming yet', () => {
    expect(generatingNewTip(1, null)).toBe(true);
    expect(generatingNewTip(1, streaming)).toBe(false);
    expect(generatingNewTip(0, null)).toBe(false);
  });

  it('shows its time as hour and minute, or nothing when unreadable', () => {
    expect(tipTime('2026-01-01T09:05:00', 'en-GB')).toBe('09:05');
    expect(tipTime('not a time', 'en')).toBe('');
    expect(tipTime(null, 'en')).toBe('');
  });
});

it.each([
  [90, 'teal'],
  [89, 'green'],
  [80, 'green'],
  [79, 'yellow'],
  [75, 'yellow'],
  [74, 'red'],
  [null, null],
])('a buyer scoring %s gets a %s badge', (score, color) => {
  expect(scoreColor(score)).toBe(color);
});

describe('the unread count', () => {
  const ids = (...list: string[]) => list.map((id) => ({ id }));
  it('counts each tip and answer not yet shown, once, whatever order they came in', () => {
    const seen = new Set(['a', 'b']);
    expect(unreadCount(ids('d', 'c', 'b', 'a'), seen)).toBe(2);
    expect(unreadCount(ids('a', 'b'), seen)).toBe(0);
    // A list started again (another meeting) counts only what is new in it.
    expect(unreadCount(ids('x'), seen)).toBe(1);
  });
});

describe('the pill peek', () => {
  it.each([
    ['Ask about their budget', 'Ask about their budget'],
    ['Mirror their **concern** before you move to `pricing` now please', 'Mirror their concern before you move…'],
    ['  spaced\n\nout  ', 'spaced out'],
  ])('%j reads %j', (hint, expected) => {
    expect(peekText(hint)).toBe(expected);
  });
});

describe('the end of the session', () => {
  const id = 'evt';
  const run = (events: EndEvent[]) => events.reduce(applyEndEvent, initialEndState).ended;
  it.each<[string, EndEvent[], boolean]>([
    ['the context has an end time', [{ type: 'context', endedAt: '2026-01-01T10:00:00Z' }], true],
    ['the context has none', [{ type: 'context', endedAt: null }], false],
    ['the stream says so', [{ type: 'stream-ended' }], true],
    [
      'the poll stops naming the meeting after naming it',
      [
        { type: 'poll', activeCalendarEventId: id, calendarEventId: id },
        { type: 'poll', activeCalendarEventId: null, calendarEventId: id },
      ],
      true,
    ],
    ['the poll never named it (not started yet)', [{ type: 'poll', activeCalendarEventId: 'other', calendarEventId: id }], false],
    [
      'once ended it stays ended',
      [{ type: 'stream-ended' }, { type: 'poll', activeCalendarEventId: id, calendarEventId: id }],
      true,
    ],
  ])('%s', (_why, events, ended) => {
    expect(run(events)).toBe(ended);
  });
});

describe('the display mode', () => {
  it.each([
    ['normal', 'normal'],
    ['glass', 'glass'],
    [null, 'glass'],
    ['Normal', 'glass'],
    ['', 'glass'],
  ])('%j reads as %s', (raw, mode) => {
    expect(readWidgetMode(raw)).toBe(mode);
  });
  it('falls back to the normal look without a compositor', () => {
    expect(effectiveMode('glass', false)).toBe('normal');
    expect(effectiveMode('glass', true)).toBe('glass');
  });
});

describe("the feed's placeholder", () => {
  const streaming = { kind: 'auto.hint', id: 's', hint: 'Ask', createdAt: '2026-01-01T09:05:00Z', generationId: 'g' } as const;
  it.each([
    ['nothing yet: shown', null, false, 0, true],
    ['a finished tip on screen: hidden', null, true, 0, false],
    ['a tip being written: hidden', streaming, true, 0, false],
    ['a tip started without text yet: hidden', { ...streaming, hint: '' }, false, 0, false],
    ['a question asked: hidden', null, false, 1, false],
  ])('%s', (_why, streamingTip, tipOnScreen, questions, shown) => {
    expect(feedShowsIdle(streamingTip, tipOnScreen, questions)).toBe(shown);
  });
});
