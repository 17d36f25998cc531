import { invoke, listen } from './bridge';
import type { UpdateDescription } from './commands';
import type { UpdateDownloadEvent } from './events';

/** Ask the update facility for a newer version: null when there is nothing to do. */
export function checkForUpdate(): Promise<UpdateDescription | null> {
  return invoke('updater|check');
}

/**
 * Download the update and check its signature; `onEvent` sees "Started", "Progress" and "Finished". Resolves once
 * the file is verified, rejects with the host's text otherwise.
 */
export async function downloadUpdate(rid: number, onEvent: (event: UpdateDownloadEvent) => void): Promise<void> {
  const unlisten = await listen('updater:download', (payload) => {
    if (payload.rid !== rid) return;
    const { rid: _rid, ...event } = payload;
    onEvent(event as UpdateDownloadEvent);
  });
  try {
    await invoke('updater|download', { rid });
  } finally {
    unlisten();
  }
}

/** Put the downloaded update in place of the program; the process restart follows separately. */
export function installUpdate(rid: number): Promise<null> {
  return invoke('updater|install', { rid });
}

export function downloadAndInstallUpdate(rid: number): Promise<null> {
  return invoke('updater|download_and_install', { rid });
}

/** Let the host forget an update handle (a newer check replaced it, or it is no longer wanted). */
export function closeUpdate(rid: number): Promise<null> {
  return invoke('resources|close', { rid });
}
