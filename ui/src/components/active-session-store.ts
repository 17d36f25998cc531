import { createSmallStore, useSmallStore } from './small-store';

/** The meeting that is live now, as the last screen that learned it recorded it (in memory, page-wide). */
export interface ActiveSessionState {
  activeCalendarEventId: string | null;
  sessionTitle: string | null;
}

export const activeSessionStore = createSmallStore<ActiveSessionState>({
  activeCalendarEventId: null,
  sessionTitle: null,
});

export function setActiveSession(calendarEventId: string, title: string | null): void {
  const current = activeSessionStore.get();
  if (current.activeCalendarEventId === calendarEventId && current.sessionTitle === title) return;
  activeSessionStore.set({ activeCalendarEventId: calendarEventId, sessionTitle: title });
}

export function clearActiveSession(): void {
  if (activeSessionStore.get().activeCalendarEventId === null) return;
  activeSessionStore.set({ activeCalendarEventId: null, sessionTitle: null });
}

export function useActiveSessionStore<S>(selector: (state: ActiveSessionState) => S): S {
  return useSmallStore(activeSessionStore, selector);
}
