import { useEffect, useState } from 'react';
import { onEverySecond } from '../../components';
import { clockPosition, clockTime } from './logic/call-clock';

/**
 * The call's running time, ticking every second until the call is over. The clock keeps its own state so that a tick
 * redraws this text only, not the page with its transcript and tips. It ticks on the whole seconds the live dots
 * step on, so that one frame a second draws them all.
 */
export function ElapsedClock({ originMs, endedAtMs }: { originMs: number | null; endedAtMs: number | null }) {
  const running = endedAtMs === null;
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return undefined;
    setNow(Date.now());
    return onEverySecond(() => setNow(Date.now()));
  }, [running]);
  return <>{clockTime(clockPosition(originMs, endedAtMs, now))}</>;
}
