import { describe, expect, it } from 'vitest';
import { reconnectDelayMs } from './reconnect';

describe('reconnectDelayMs', () => {
  it.each([
    [0, 1500],
    [1, 3000],
    [2, 6000],
    [3, 12000],
    [4, 15000],
    [10, 15000],
  ])('k=%i waits %i ms plus 0-499 ms', (k, base) => {
    expect(reconnectDelayMs(k, () => 0)).toBe(base);
    expect(reconnectDelayMs(k, () => 0.999999)).toBe(base + 499);
  });
});
