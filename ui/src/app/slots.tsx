import type { ReactNode } from 'react';

export function NotificationBehaviourSlot() {
  return null;
}

export function AnalysisReadyWatcherSlot(_props: { calendarEventId: string | null }) {
  return null;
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
