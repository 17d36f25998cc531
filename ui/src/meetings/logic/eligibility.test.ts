import { describe, expect, it } from 'vitest';
import { blockedReasons } from './eligibility';

describe('blockedReasons', () => {
  it.each([
    ['eligible', { eligible: true, reasons: ['no_team_config'], isOrgAdmin: false }, null],
    ['not eligible without a reason', { eligible: false, reasons: [], isOrgAdmin: false }, null],
    ['no team setup, admin', { eligible: false, reasons: ['no_team_config'], isOrgAdmin: true }, ['noTeamConfigAdmin']],
    ['no team setup, member', { eligible: false, reasons: ['no_team_config'], isOrgAdmin: false }, ['noTeamConfigMember']],
    [
      'both known reasons, in the order given',
      { eligible: false, reasons: ['no_calendar_connection', 'no_team_config'], isOrgAdmin: false },
      ['noCalendarConnection', 'noTeamConfigMember'],
    ],
    [
      'unknown reasons share one general line',
      { eligible: false, reasons: ['seat_limit', 'trial_over'], isOrgAdmin: true },
      ['otherReason'],
    ],
  ])('%s', (_why, credits, expected) => {
    expect(blockedReasons(credits)).toEqual(expected);
  });
});
