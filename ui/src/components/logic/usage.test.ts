import { describe, expect, it } from 'vitest';
import { usageSummary } from './usage';

const usage = (minutesAllocated: number | null, minutesRemaining: number | null | undefined) => ({
  liveSession: { minutesAllocated, minutesUsed: 0, minutesRemaining: minutesRemaining as number | null },
});

describe('usageSummary', () => {
  it.each([
    ['no usage at all', null],
    ['no live-session block', { liveSession: null }],
    ['no allocation', usage(null, 10)],
    ['a zero allocation', usage(0, 0)],
  ])('shows no ring for %s', (_why, input) => {
    expect(usageSummary(input)).toBeNull();
  });

  it.each([
    ['plenty left', usage(600, 400), 'teal', 'minutesUsage', 400, false],
    ['few left', usage(600, 25), 'orange', 'minutesLeft', 25, true],
    ['exactly the threshold', usage(600, 30), 'orange', 'minutesLeft', 30, true],
    ['exhausted', usage(600, 0), 'red', 'minutesLeft', 0, true],
    ['overdrawn', usage(600, -5), 'red', 'minutesLeft', -5, true],
    // Absent remaining counts as 0 for the ring and the line, but is not "exhausted" (nothing says so).
    ['remaining absent', usage(600, undefined), 'orange', 'minutesLeft', 0, true],
  ])('%s', (_why, input, tone, line, remaining, low) => {
    expect(usageSummary(input)).toMatchObject({ tone, line, remaining, low });
  });

  it('fills the share of the allowance that remains, clamped to 0–100 %', () => {
    expect(usageSummary(usage(600, 25))?.percent).toBeCloseTo(4.17, 1);
    expect(usageSummary(usage(600, 900))?.percent).toBe(100);
    expect(usageSummary(usage(600, -5))?.percent).toBe(0);
  });
});
