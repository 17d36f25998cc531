import type { ReactNode } from 'react';
import { NotificationBehaviour } from '../notifications';
import { StartupUpdateGate } from '../updates';

// Slots read at every window's start-up; the frame's own are in ./frame-slots.

export function NotificationBehaviourSlot() {
  return <NotificationBehaviour />;
}

export function StartupUpdateGateSlot({ children }: { children: ReactNode }) {
  return <StartupUpdateGate>{children}</StartupUpdateGate>;
}
