import { invoke } from './bridge';
import type { UpdateDescription } from './commands';

/** Ask the update facility for a newer version: null when there is nothing to do. */
export function checkForUpdate(): Promise<UpdateDescription | null> {
  return invoke('updater|check');
}

export function downloadUpdate(): Promise<null> {
  return invoke('updater|download');
}

export function installUpdate(): Promise<null> {
  return invoke('updater|install');
}

export function downloadAndInstallUpdate(): Promise<null> {
  return invoke('updater|download_and_install');
}
