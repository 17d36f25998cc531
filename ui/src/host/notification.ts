import type { NotificationIntent } from './commands';
import { invoke } from './bridge';

export function isPermissionGranted(): Promise<boolean> {
  return invoke('notification|is_permission_granted');
}

export function requestPermission(): Promise<'granted' | 'denied' | 'default'> {
  return invoke('notification|request_permission');
}

export function sendNotification(title: string, body: string): Promise<null> {
  return invoke('notification|notify', { title, body });
}

/** The host's notification stream (toasts for meetings and analyses): started, or re-started, with a token. */
export function startNotificationStream(baseUrl: string, token: string): Promise<null> {
  return invoke('start_notification_stream', { baseUrl, token });
}

export function stopNotificationStream(): Promise<null> {
  return invoke('stop_notification_stream');
}

/** The toast clicks queued since the last drain, oldest first; the host forgets them as it answers. */
export function drainNotificationIntents(): Promise<NotificationIntent[]> {
  return invoke('drain_notification_intents');
}

/** Opens the widget window on a meeting, or points the open one at it. */
export function openWidgetWindow(calendarEventId: string): Promise<null> {
  return invoke('open_widget_window', { calendarEventId });
}
