import { invoke } from './bridge';

export function getAppName(): Promise<string> {
  return invoke('app|name');
}

export function getAppVersion(): Promise<string> {
  return invoke('app|version');
}

export function getAppIdentifier(): Promise<string> {
  return invoke('app|identifier');
}
