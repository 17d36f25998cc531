import { useNotifications } from '@mantine/notifications';
import { lazy, Suspense, useState } from 'react';

const NotificationsArea = lazy(() => import('./notifications-area'));

/**
 * Mounts the toast area with the first toast instead of at start: its code (the area, its transitions and its
 * stylesheet) is a tenth of what every window would otherwise parse before its first screen, and most windows never
 * show a toast. Toasts asked for before the area's code has loaded wait in the toast store, and the area shows them
 * when it mounts. Once mounted it stays, so the last toast can leave with its transition.
 */
export function DeferredNotifications() {
  const { notifications, queue } = useNotifications();
  const [mounted, setMounted] = useState(false);
  if (!mounted && notifications.length + queue.length > 0) setMounted(true);
  if (!mounted) return null;
  return (
    <Suspense fallback={null}>
      <NotificationsArea />
    </Suspense>
  );
}
