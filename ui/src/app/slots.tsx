import type { ReactNode } from 'react';
import { AnalysisReadyWatcher } from '../live/analysis-ready-watcher';
import { NotificationBehaviour } from '../notifications/notification-behaviour';

export function NotificationBehaviourSlot() {
  return <NotificationBehaviour />;
}

export function AnalysisReadyWatcherSlot({ calendarEventId }: { calendarEventId: string | null }) {
  return <AnalysisReadyWatcher calendarEventId={calendarEventId} />;
}

export function UpdateSlot(_props: { liveSessionActive: boolean }) {
  return null;
}

export function UpdateMenuItemSlot() {
  return null;
}

export function StartupUpdateGateSlot({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
