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
