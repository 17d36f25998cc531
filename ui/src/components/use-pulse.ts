import { useEffect, useRef } from 'react';
import { registerPulse } from './pulse-ticker';

/** A ref that puts its element on the page's slow pulse clock for as long as it is mounted. */
export function usePulse<T extends HTMLElement>() {
  const ref = useRef<T>(null);
  useEffect(() => (ref.current ? registerPulse(ref.current) : undefined), []);
  return ref;
}
