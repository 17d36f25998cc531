import type { CreditsResponse } from '../../api';

/** Catalog keys under `history.coachingBlocked` for the lines of the alert. */
export type BlockedReasonKey = 'noTeamConfigAdmin' | 'noTeamConfigMember' | 'noCalendarConnection' | 'otherReason';

/**
 * The alert's lines, one per reason (null when coaching is available or no reason is given). A reason this
 * version does not know gets one general line, however many such reasons arrive.
 */
export function blockedReasons(credits: CreditsResponse | null | undefined): BlockedReasonKey[] | null {
  if (!credits || credits.eligible !== false || !Array.isArray(credits.reasons)) return null;
  const keys: BlockedReasonKey[] = [];
  for (const reason of credits.reasons) {
    let key: BlockedReasonKey;
    if (reason === 'no_team_config') key = credits.isOrgAdmin === true ? 'noTeamConfigAdmin' : 'noTeamConfigMember';
    else if (reason === 'no_calendar_connection') key = 'noCalendarConnection';
    else key = 'otherReason';
    if (!keys.includes(key)) keys.push(key);
  }
  return keys.length > 0 ? keys : null;
}

/** Session-storage key of the dismissal, per workspace. */
export function dismissalKey(orgId: string): string {
  return `coachingBlockedAlert:${orgId}`;
}
