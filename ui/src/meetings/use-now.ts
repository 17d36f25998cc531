import { useEffect, useState } from 'react';

/**
 * The current time, advanced once a minute. The list's derivations are keyed by it, so they are computed again
 * when the clock moves a meaningful step (a meeting becomes past, a day turns), not on every render or poll.
 */
export function useMinuteClock(stepMs = 60_000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const id = setInterval(() => setNow(Date.now()), stepMs);
    return () => clearInterval(id);
  }, [stepMs]);
  return now;
}
