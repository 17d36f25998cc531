/** Waits between connection attempts of a live stream. */

export const RECONNECT_BASE_MS = 1500;
export const RECONNECT_CAP_MS = 15_000;
/** Up to this much (exclusive) is added at random, so windows and streams do not reconnect in step. */
export const RECONNECT_JITTER_MS = 500;
/** How soon a loop without a token looks again. */
export const NO_TOKEN_RETRY_MS = 500;

/**
 * min(1500 × 2^k, 15000) ms plus a whole number of 0-499 ms. `random` returns a number in [0, 1), as
 * `Math.random` does.
 */
export function reconnectDelayMs(k: number, random: () => number): number {
  const base = Math.min(RECONNECT_BASE_MS * 2 ** Math.max(0, k), RECONNECT_CAP_MS);
  const jitter = Math.min(RECONNECT_JITTER_MS - 1, Math.floor(random() * RECONNECT_JITTER_MS));
  return base + Math.max(0, jitter);
}
