import { useEffect } from 'react';
import { useSmallStore } from '../components';
import type { UpdaterState } from './logic/update-state';
import { startUpdateSchedule } from './update-schedule';
import { updaterStore, type UpdaterStore } from './updater-store';

/**
 * Mounted by the signed-in frame of the main window: tells the flow about live sessions (null while the
 * active-session read has not answered yet) and runs the checks.
 */
export function useUpdateSchedule(liveSessionActive: boolean | null, store: UpdaterStore = updaterStore): void {
  useEffect(() => {
    store.setLiveSessionActive(liveSessionActive);
  }, [store, liveSessionActive]);
  useEffect(() => startUpdateSchedule(store), [store]);
}

export function useUpdater<S>(selector: (state: UpdaterState) => S, store: UpdaterStore = updaterStore): S {
  return useSmallStore(store, selector);
}
