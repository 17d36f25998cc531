import { CHECK_INTERVAL_MS, RetryPolicy } from './logic/retry-policy';
import type { UpdaterStore } from './updater-store';

/**
 * Runs the checks of one main window: one at once, then every 3 hours; retries after failed checks (30 s, 2 min,
 * 10 min, then none); and one at once when the system reports the network back. Answers the function that stops
 * all of it.
 */
export function startUpdateSchedule(store: UpdaterStore, target: Pick<Window, 'addEventListener' | 'removeEventListener'> = window): () => void {
  const policy = new RetryPolicy();
  let retryTimer: ReturnType<typeof setTimeout> | null = null;
  let lastPhase = store.get().phase;

  const cancelRetry = () => {
    if (retryTimer !== null) clearTimeout(retryTimer);
    retryTimer = null;
  };

  // A check has ended when the phase leaves "checking"; a retry's own "checking" does not disturb the sequence.
  const unsubscribe = store.subscribe(() => {
    const state = store.get();
    if (lastPhase === 'checking' && state.phase !== 'checking') {
      const delay = policy.checkEnded(state.phase, state.update !== null);
      if (state.phase !== 'failed') cancelRetry();
      if (delay !== null) {
        cancelRetry();
        retryTimer = setTimeout(() => {
          retryTimer = null;
          void store.check(false);
        }, delay);
      }
    }
    lastPhase = state.phase;
  });

  const interval = setInterval(() => void store.check(false), CHECK_INTERVAL_MS);
  const onOnline = () => {
    cancelRetry();
    policy.reset();
    void store.check(false);
  };
  target.addEventListener('online', onOnline);
  void store.check(false);

  return () => {
    clearInterval(interval);
    cancelRetry();
    unsubscribe();
    target.removeEventListener('online', onOnline);
  };
}
