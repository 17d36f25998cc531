import type { ReactNode } from 'react';
import { AnalysisReadyWatcher } from '../live';
import { NotificationBehaviour } from '../notifications';
import { StartupUpdateGate, UpdateBanner, UpdateMenuItem, useUpdateSchedule } from '../updates';

export function NotificationBehaviourSlot() {
  return <NotificationBehaviour />;
}

export function AnalysisReadyWatcherSlot({ calendarEventId }: { calendarEventId: string | null }) {
  return <AnalysisReadyWatcher calendarEventId={calendarEventId} />;
}

/** The update checks of the main window's frame, and the banner above its page. */
export function UpdateSlot({ liveSessionActive }: { liveSessionActive: boolean }) {
  useUpdateSchedule(liveSessionActive);
  return <UpdateBanner />;
}

export function UpdateMenuItemSlot() {
  return <UpdateMenuItem />;
}

export function StartupUpdateGateSlot({ children }: { children: ReactNode }) {
  return <StartupUpdateGate>{children}</StartupUpdateGate>;
}
