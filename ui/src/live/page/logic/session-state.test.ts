import { describe, expect, it } from 'vitest';
import type { ActiveSessionResponse, SessionContext } from '../../../api';
import {
  applyActivePoll,
  applySessionContext,
  applySessionEnded,
  deriveMeeting,
  effectiveTab,
  initialMeetingState,
  readRouteState,
  statusLabel,
  tabFromUrl,
  tabUrlValue,
  titleColumnWidth,
  type MeetingState,
} from './session-state';

const ID = 'evt_1';
const T0 = Date.parse('2026-03-02T10:00:00Z');

function context(over: Partial<SessionContext> = {}): SessionContext {
  return {
    botStatus: 'recording',
    startedAt: '2026-03-02T09:50:00Z',
    meetingTitle: 'Acme discovery',
    methodology: 'MEDDIC',
    callType: null,
    repSpeakerId: 'spk_rep',
    ...over,
  };
}

const activeThis: ActiveSessionResponse = { active: { calendarEventId: ID, botStatus: 'recording', meetingTitle: 'x' } };
const activeOther: ActiveSessionResponse = { active: { calendarEventId: 'evt_2', botStatus: 'recording', meetingTitle: 'y' } };
const noneActive: ActiveSessionResponse = { active: null };

type Step =
  | ['context', Partial<SessionContext>]
  | ['poll', ActiveSessionResponse]
  | ['cached poll', ActiveSessionResponse]
  | ['ended'];

function run(route: unknown, steps: Step[], contextSettled = steps.some((s) => s[0] === 'context')): MeetingState & ReturnType<typeof deriveMeeting> {
  let state = initialMeetingState(readRouteState(route), T0 - 1);
  steps.forEach((step, i) => {
    const now = T0 + i * 1000;
    if (step[0] === 'context') state = applySessionContext(state, context(step[1]), now);
    else if (step[0] === 'poll') state = applyActivePoll(state, ID, step[1], now);
    // An answer the cache kept from before the page was entered.
    else if (step[0] === 'cached poll') state = applyActivePoll(state, ID, step[1], now, T0 - 60_000);
    else state = applySessionEnded(state, now);
  });
  return { ...state, ...deriveMeeting(state, contextSettled) };
}

describe('the meeting state from route state, session context, active poll and stream end', () => {
  it.each<[string, unknown, Step[], boolean, Partial<ReturnType<typeof run>>]>([
    ['a direct URL before anything answered', null, [], false, { decided: false, sessionOver: false, live: false, botStatus: null }],
    ['route state alone decides', { botStatus: 'recording' }, [], false, { decided: true, live: true, seenActive: true }],
    ['a failed context read decides too', null, [], true, { decided: true, live: false }],
    ['context "cancelled" is over at once', { botStatus: 'recording' }, [['context', { botStatus: 'cancelled' }]], true, { sessionOver: true, terminal: true }],
    [
      'route "recording", then a poll without it: ended but not over (never confirmed)',
      { botStatus: 'recording' },
      [['poll', noneActive]],
      false,
      { endedAtMs: T0, botStatus: 'ended', sessionOver: false, confirmedActive: false },
    ],
    [
      'route "recording", then a cached "none active" from before the page: still live',
      { botStatus: 'recording' },
      [['cached poll', noneActive]],
      false,
      { endedAtMs: null, botStatus: 'recording', live: true },
    ],
    [
      'a cached "none active", then the fresh poll confirms: live',
      { botStatus: 'recording' },
      [['cached poll', noneActive], ['poll', activeThis]],
      false,
      { endedAtMs: null, confirmedActive: true, live: true },
    ],
    [
      'confirmed by a poll, then gone: over',
      null,
      [['poll', activeThis], ['poll', noneActive]],
      false,
      { endedAtMs: T0 + 1000, sessionOver: true, botStatus: 'ended' },
    ],
    ['never seen active: another meeting live ends nothing', null, [['poll', activeOther], ['poll', noneActive]], false, { endedAtMs: null }],
    ['the stream end after a confirming poll: over', null, [['poll', activeThis], ['ended']], false, { endedAtMs: T0 + 1000, sessionOver: true }],
    ['the stream end alone: ended, live tab kept', null, [['ended']], false, { endedAtMs: T0, sessionOver: false, botStatus: 'ended' }],
    [
      'an end from the stream is not moved by a later context with endedAt',
      null,
      [['ended'], ['context', { botStatus: 'ended', endedAt: '2026-03-02T11:00:00Z' }]],
      true,
      { endedAtMs: T0, sessionOver: true },
    ],
    [
      'a terminal context without a usable endedAt ends now',
      null,
      [['context', { botStatus: 'failed', endedAt: 'not a date' }]],
      true,
      { endedAtMs: T0 },
    ],
    ['an unknown bot status is simply not live', null, [['context', { botStatus: 'teleporting' as never }]], true, { live: false, sessionOver: false, decided: true }],
    [
      'the poll names a status for this meeting',
      { botStatus: 'joined' },
      [['poll', { active: { calendarEventId: ID, botStatus: 'recording', meetingTitle: null } }]],
      false,
      { botStatus: 'recording', confirmedActive: true },
    ],
  ])('%s', (_name, route, steps, settled, expected) => {
    expect(run(route, steps, settled)).toMatchObject(expected);
  });

  it('copies the context fields, nulls included, and keeps the route title when the context has none', () => {
    const state = run({ title: 'From the list', startAt: '2026-03-02T09:00:00Z' }, [
      ['context', { meetingTitle: null, startedAt: '2026-03-02T09:55:00Z', methodology: null, callType: 'Discovery' }],
    ]);
    expect(state).toMatchObject({
      meetingTitle: 'From the list',
      startedAt: '2026-03-02T09:55:00Z',
      methodology: null,
      callType: 'Discovery',
      repSpeakerId: 'spk_rep',
    });
  });

  it('ignores route state that is not an object of texts', () => {
    expect(readRouteState('recording')).toEqual({});
    expect(readRouteState({ botStatus: 7, title: '' })).toEqual({ botStatus: null, startAt: null, title: null });
  });

  it.each([
    [{ endedAtMs: 5, botStatus: 'recording' }, 'ended'],
    [{ endedAtMs: null, botStatus: 'recording' }, 'live'],
    [{ endedAtMs: null, botStatus: 'joined' }, 'joined'],
    [{ endedAtMs: null, botStatus: 'waiting_room' }, 'notRecording'],
    [{ endedAtMs: null, botStatus: null }, 'notRecording'],
  ])('labels %o as %s', (state, label) => {
    expect(statusLabel(state as MeetingState)).toBe(label);
  });
});

describe('tabs and their URL values', () => {
  it.each([
    ['analysis', false, 'postCall'],
    ['summary', false, 'summary'],
    ['live', false, 'live'],
    [null, false, 'live'],
    ['bogus', false, 'live'],
    ['live', true, 'postCall'],
    [null, true, 'postCall'],
    ['summary', true, 'summary'],
  ] as const)('tab=%s, over=%s shows %s', (value, over, tab) => {
    expect(effectiveTab(value, over)).toBe(tab);
  });

  it('writes back the value it reads', () => {
    for (const value of ['live', 'analysis', 'summary']) expect(tabUrlValue(tabFromUrl(value))).toBe(value);
  });
});


describe("the top bar's title column", () => {
  // A 944 px bar with 12 px gaps and 260 px of tabs leaves 660 px to share: 330 px a side.
  const bar = { total: 944, gap: 12, middle: 260 };
  it.each([
    ['a short title keeps the columns equal, the tabs in the middle', 200, 180, 330],
    ['a longer title takes the room the right column does not use', 200, 420, 420],
    ['…up to what the right column needs', 200, 600, 460],
    ['controls wider than their half push the title column back', 400, 120, 260],
    ['no room at all: nothing', 700, 300, 0],
  ])('%s', (_why, right, title, width) => {
    expect(titleColumnWidth({ ...bar, right, title })).toBe(width);
  });
});
