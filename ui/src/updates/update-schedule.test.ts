import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CHECK_INTERVAL_MS } from './logic/retry-policy';
import { fakeUpdaterDeps } from './testing/deps';
import { startUpdateSchedule } from './update-schedule';
import { createUpdaterStore } from './updater-store';

vi.spyOn(console, 'error').mockImplementation(() => undefined);

/** A store whose checks fail until `healthy` is set, and the times (fake clock) at which it was asked to check. */
function setup() {
  const checks: number[] = [];
  const state = { healthy: false };
  const deps = fakeUpdaterDeps({
    check: vi.fn(async () => {
      checks.push(Date.now());
      if (!state.healthy) throw new Error('offline');
      return null;
    }),
  });
  const store = createUpdaterStore(deps);
  const target = new EventTarget();
  const stop = startUpdateSchedule(store, target as unknown as Window);
  return { checks, state, store, target, stop };
}

const sinceStart = (checks: number[], start: number) => checks.map((t) => t - start);

describe('update schedule', () => {
  let start: number;
  beforeEach(() => {
    vi.useFakeTimers();
    start = Date.now();
  });
  afterEach(() => vi.useRealTimers());

  it('retries a failing check after 30 s, 2 min and 10 min, then waits for the 3-hour check', async () => {
    const { checks, stop } = setup();
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS - 1);
    expect(sinceStart(checks, start)).toEqual([0, 30_000, 150_000, 750_000]);
    await vi.advanceTimersByTimeAsync(1);
    expect(checks).toHaveLength(5);
    stop();
  });

  it('a successful check resets the sequence', async () => {
    const { checks, state, stop } = setup();
    await vi.advanceTimersByTimeAsync(30_000); // first retry
    state.healthy = true;
    await vi.advanceTimersByTimeAsync(120_000); // second retry succeeds
    expect(sinceStart(checks, start)).toEqual([0, 30_000, 150_000]);
    state.healthy = false;
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS - 150_000); // the 3-hour check fails: a fresh sequence
    await vi.advanceTimersByTimeAsync(30_000);
    expect(sinceStart(checks, start).slice(3)).toEqual([CHECK_INTERVAL_MS, CHECK_INTERVAL_MS + 30_000]);
    stop();
  });

  it('"online" cancels the waiting retry, checks at once and starts the sequence afresh', async () => {
    const { checks, target, stop } = setup();
    await vi.advanceTimersByTimeAsync(30_000 + 120_000 + 600_000); // all three retries used
    expect(checks).toHaveLength(4);
    await vi.advanceTimersByTimeAsync(10_000);
    target.dispatchEvent(new Event('online'));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(sinceStart(checks, start).slice(4)).toEqual([760_000, 790_000]);
    stop();
  });

  it('a manual check that succeeds cancels a waiting retry', async () => {
    const { checks, state, store, stop } = setup();
    await vi.advanceTimersByTimeAsync(1_000);
    state.healthy = true;
    await store.check(true);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sinceStart(checks, start)).toEqual([0, 1_000]);
    stop();
  });

  it('stops everything when the frame goes', async () => {
    const { checks, target, stop } = setup();
    await vi.advanceTimersByTimeAsync(0);
    stop();
    target.dispatchEvent(new Event('online'));
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 2);
    expect(checks).toHaveLength(1);
  });
});
