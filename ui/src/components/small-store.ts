import { useSyncExternalStore } from 'react';

/** A page-wide value that components can read and observe; for the few small global states (not server data). */
export interface SmallStore<T> {
  get(): T;
  set(next: T | ((current: T) => T)): void;
  subscribe(listener: () => void): () => void;
}

export function createSmallStore<T>(initial: T): SmallStore<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next) {
      const resolved = typeof next === 'function' ? (next as (current: T) => T)(value) : next;
      if (Object.is(resolved, value)) return;
      value = resolved;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** Read a store (or a slice of it: select fields, not new objects) and re-render when it changes. */
export function useSmallStore<T, S = T>(
  store: Pick<SmallStore<T>, 'get' | 'subscribe'>,
  selector: (value: T) => S = (v) => v as unknown as S,
): S {
  return useSyncExternalStore(store.subscribe, () => selector(store.get()));
}
