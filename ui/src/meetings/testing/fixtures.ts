import type { MeetingRow } from '../../api';

/** A history row with harmless defaults; a test names only what it is about. */
export function meeting(fields: Partial<MeetingRow> & { botId: string }): MeetingRow {
  return {
    calendarEventId: `evt_${fields.botId}`,
    title: fields.botId,
    botStatus: 'ended',
    startAt: null,
    endAt: null,
    meetingPlatform: 'zoom',
    hasRecording: false,
    canView: true,
    cancelledReason: null,
    ...fields,
  };
}

/** A local wall-clock time as an ISO instant: the grouping rules are about the user's own calendar days. */
export function local(year: number, month: number, day: number, hour = 0, minute = 0): string {
  return new Date(year, month - 1, day, hour, minute).toISOString();
}

export function localMs(year: number, month: number, day: number, hour = 0, minute = 0): number {
  return new Date(year, month - 1, day, hour, minute).getTime();
}
