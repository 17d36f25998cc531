import type { UpdatePhase } from './update-state';

/** A regular check every 3 hours. */
export const CHECK_INTERVAL_MS = 10_800_000;
/** After a failed check with no update known: 30 s, then 2 min, then 10 min; then no more. */
export const RETRY_DELAYS_MS: readonly number[] = [30_000, 120_000, 600_000];

/**
 * The retry sequence after failed checks. `checkEnded` is told how each check ended and answers the delay of the
 * next retry, or null for none; a check that ends in any other phase than "failed" starts the sequence afresh.
 */
export class RetryPolicy {
  private used = 0;

  checkEnded(phase: UpdatePhase, updateKnown: boolean): number | null {
    if (phase !== 'failed') {
      this.used = 0;
      return null;
    }
    if (updateKnown || this.used >= RETRY_DELAYS_MS.length) return null;
    return RETRY_DELAYS_MS[this.used++];
  }

  reset(): void {
    this.used = 0;
  }
}
