import { describe, expect, it } from 'vitest';
import { intentTarget, meetingStartingId } from './intents';

describe('intentTarget', () => {
  it.each([
    ['open-widget', 'evt_1', { kind: 'open-widget', calendarEventId: 'evt_1' }],
    ['open-analysis', 'evt_1', { kind: 'navigate', path: '/live/evt_1?tab=analysis' }],
    ['open-analysis', 'a/b?c', { kind: 'navigate', path: '/live/a%2Fb%3Fc?tab=analysis' }],
  ] as const)('%s for %s', (action, calendarEventId, target) => {
    expect(intentTarget({ action, calendarEventId })).toEqual(target);
  });
});

describe('meetingStartingId', () => {
  it.each([
    [{ calendarEventId: 'evt_1' }, 'evt_1'],
    [{ calendarEventId: '' }, null],
    [{ calendarEventId: 5 }, null],
    [null, null],
    ['evt_1', null],
  ])('%j gives %j', (payload, id) => {
    expect(meetingStartingId(payload)).toBe(id);
  });
});
