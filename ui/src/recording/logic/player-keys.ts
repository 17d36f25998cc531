/** What a key does to the player in the review. */
export type PlayerKeyAction = { kind: 'toggle' } | { kind: 'seekBy'; ms: number } | { kind: 'showKeys' };

/** Left and Right move this far; with Shift the longer step. */
export const SEEK_STEP_MS = 5_000;
export const LONG_SEEK_STEP_MS = 15_000;

/** The playback speeds offered, slowest first; 1 is the default. */
export const PLAYBACK_RATES = [1, 1.25, 1.5, 2] as const;
export type PlaybackRate = (typeof PLAYBACK_RATES)[number];

export function playbackRate(stored: unknown): PlaybackRate {
  const value = typeof stored === 'string' ? Number(stored) : stored;
  return (PLAYBACK_RATES as readonly unknown[]).includes(value) ? (value as PlaybackRate) : 1;
}

/** The parts of a key event and its target that decide; a plain record so the rule is tested without a page. */
export interface KeyPress {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  /** Focus is where typing goes: a text field, a select, an editable element. */
  inTextField: boolean;
  /** Focus is on a control that answers these keys itself: a slider, tabs, a switch, a menu, a media element. */
  inArrowControl: boolean;
  /** Focus is on something Space activates (a button, a link, a checkbox). */
  onActivatable: boolean;
}

/**
 * The review's player keys: Space plays and pauses, Left and Right seek 5 s (15 s with Shift), "?" lists the
 * keys. Never while typing, never with Ctrl, Alt or Meta (the system's and the engine's own shortcuts), and not
 * where the focused control uses the key itself, so one press never does two things.
 */
export function playerKeyAction(press: KeyPress): PlayerKeyAction | null {
  if (press.inTextField || press.ctrlKey || press.altKey || press.metaKey) return null;
  switch (press.key) {
    case ' ':
      return press.onActivatable || press.inArrowControl ? null : { kind: 'toggle' };
    case 'ArrowLeft':
    case 'ArrowRight': {
      if (press.inArrowControl) return null;
      const step = press.shiftKey ? LONG_SEEK_STEP_MS : SEEK_STEP_MS;
      return { kind: 'seekBy', ms: press.key === 'ArrowLeft' ? -step : step };
    }
    case '?':
      return { kind: 'showKeys' };
    default:
      return null;
  }
}
