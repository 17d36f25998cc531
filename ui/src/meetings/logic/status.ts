import type { BotStatus } from '../../api';

export type StatusColour = 'orange' | 'red' | 'teal' | 'blue' | 'yellow' | 'indigo' | 'gray' | 'green';

export interface StatusLook {
  colour: StatusColour;
  /** The meeting is live: the dot pulses. */
  pulsing: boolean;
  /** How the whole row is drawn. */
  row: 'normal' | 'tintOrange' | 'tintRed' | 'dimmed';
}

/** The bot states in the order the status filter lists them. */
export const STATUS_ORDER: readonly BotStatus[] = [
  'not_admitted',
  'failed',
  'recording',
  'joined',
  'waiting_room',
  'scheduled',
  'missed',
  'ended',
  'cancelled',
];

const LOOKS: Record<BotStatus, StatusLook> = {
  not_admitted: { colour: 'orange', pulsing: false, row: 'tintOrange' },
  failed: { colour: 'red', pulsing: false, row: 'tintRed' },
  recording: { colour: 'teal', pulsing: true, row: 'normal' },
  joined: { colour: 'blue', pulsing: true, row: 'normal' },
  waiting_room: { colour: 'yellow', pulsing: false, row: 'normal' },
  scheduled: { colour: 'indigo', pulsing: false, row: 'normal' },
  missed: { colour: 'gray', pulsing: false, row: 'normal' },
  ended: { colour: 'green', pulsing: false, row: 'normal' },
  cancelled: { colour: 'gray', pulsing: false, row: 'dimmed' },
};

/** A state this version does not know is drawn neutrally. */
const UNKNOWN_LOOK: StatusLook = { colour: 'gray', pulsing: false, row: 'normal' };

export function isKnownStatus(status: unknown): status is BotStatus {
  return typeof status === 'string' && Object.prototype.hasOwnProperty.call(LOOKS, status);
}

export function statusLook(status: unknown): StatusLook {
  return isKnownStatus(status) ? LOOKS[status] : UNKNOWN_LOOK;
}

/** The bot is in the meeting now. */
export function isLiveStatus(status: unknown): boolean {
  return status === 'recording' || status === 'joined';
}

/**
 * Which text the pill shows: a known state's label, "Turned off" for a meeting cancelled because the team has live
 * sessions disabled, or the state's own name when this version does not know it.
 */
export type StatusLabel =
  | { kind: 'known'; status: BotStatus }
  | { kind: 'turnedOff' }
  | { kind: 'unknown'; name: string };

export function statusLabel(status: unknown, cancelledReason: unknown): StatusLabel {
  if (status === 'cancelled' && cancelledReason === 'org_disabled') return { kind: 'turnedOff' };
  if (isKnownStatus(status)) return { kind: 'known', status };
  return { kind: 'unknown', name: typeof status === 'string' && status !== '' ? status : '?' };
}
