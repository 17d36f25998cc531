import { storedRecord } from '../host';
import { mergeSettings, type SettingsRecord } from './logic/settings';

export const SETTINGS_FILE = 'settings.json';
export const SETTINGS_KEY = 'settings';

// Writers run one after another, so two quick toggles (or a toggle and the updater) never write over each other's
// field.
const record = storedRecord(() => SETTINGS_FILE, SETTINGS_KEY);

/** The settings record merged over its defaults. A store that cannot be read throws; callers decide. */
export async function readSettings(): Promise<SettingsRecord> {
  return mergeSettings(await record.read());
}

/** Change some fields, write the whole merged record back and save the file; resolves with what was written. */
export function updateSettings(patch: Partial<SettingsRecord>): Promise<SettingsRecord> {
  return record.update((stored) => ({ ...mergeSettings(stored), ...patch }));
}
