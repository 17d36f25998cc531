import { invoke } from './bridge';

/** Open an http or https URL in the default browser. */
export function openUrl(url: string): Promise<null> {
  return invoke('opener|open_url', { url });
}

export function revealItemInDir(path: string): Promise<null> {
  return invoke('opener|reveal_item_in_dir', { path });
}
