import type { UsageResponse } from '../../api';

export type UsageTone = 'red' | 'orange' | 'teal';

export interface UsageSummary {
  /** Filled share of the ring, 0 to 100. */
  percent: number;
  tone: UsageTone;
  /** Which text goes under the e-mail: few minutes left, or the remaining of the allowance. */
  line: 'minutesLeft' | 'minutesUsage';
  remaining: number;
  allocated: number;
  /** Few minutes left: the line is drawn in the ring's colour and weight instead of dimmed. */
  low: boolean;
}

const LOW_MINUTES = 30;

/**
 * The live-minutes ring from the usage read, or null when there is no allowance to show (no usage, or an
 * allocation that is absent or not above 0).
 */
export function usageSummary(usage: UsageResponse | null | undefined): UsageSummary | null {
  const allocated = usage?.liveSession?.minutesAllocated ?? null;
  if (typeof allocated !== 'number' || !(allocated > 0)) return null;
  const storedRemaining = usage?.liveSession?.minutesRemaining;
  const present = typeof storedRemaining === 'number';
  const remaining = present ? storedRemaining : 0;
  const percent = Math.min(100, Math.max(0, (remaining / allocated) * 100));
  const exhausted = present && remaining <= 0;
  const low = remaining <= LOW_MINUTES;
  return {
    percent,
    tone: exhausted ? 'red' : low ? 'orange' : 'teal',
    line: low ? 'minutesLeft' : 'minutesUsage',
    remaining,
    allocated,
    low,
  };
}
