import type { ReactNode } from 'react';
import { AnalysisReadyWatcher } from '../live/analysis-ready-watcher';
import { NotificationBehaviour } from '../notifications/notification-behaviour';
import { StartupUpdateGate } from '../updates/startup-update-gate';
import { UpdateBanner } from '../updates/update-banner';
import { UpdateMenuItem } from '../updates/update-menu-item';
import { useUpdateSchedule } from '../updates/use-updates';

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
