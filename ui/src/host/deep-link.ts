import { invoke, listen } from './bridge';
import type { UnlistenFn } from './events';

/** The deep-link URLs the program was first started with, or null. */
export function getCurrentDeepLinks(): Promise<string[] | null> {
  return invoke('deep-link|get_current');
}

/** URLs handed over by a later start of the program. */
export function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen('deep-link://new-url', handler);
}
