import { act } from '@testing-library/react';
import { vi } from 'vitest';

/** Advance the fake clock by `ms` inside `act`, running the timers and promises due, so React has rendered. */
export async function settle(ms = 0): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}
