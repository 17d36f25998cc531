import { loadStore } from '../host/store';
import { mergeSettings, type SettingsRecord } from './logic/settings';

export const SETTINGS_FILE = 'settings.json';
export const SETTINGS_KEY = 'settings';

const store = loadStore(SETTINGS_FILE);

/** The settings record merged over its defaults. A store that cannot be read throws; callers decide. */
export async function readSettings(): Promise<SettingsRecord> {
  return mergeSettings(await store.get(SETTINGS_KEY));
}

// Writers run one after another: each reads the record, changes its fields and writes the whole record back, so
// two quick toggles (or a toggle and the updater) never write over each other's field.
let queue: Promise<unknown> = Promise.resolve();

/** Change some fields, write the whole merged record back and save the file; resolves with what was written. */
export function updateSettings(patch: Partial<SettingsRecord>): Promise<SettingsRecord> {
  const run = async () => {
    const next = { ...mergeSettings(await store.get(SETTINGS_KEY)), ...patch };
    await store.set(SETTINGS_KEY, next);
    await store.save();
    return next;
  };
  const result = queue.then(run, run);
  queue = result.catch(() => undefined);
  return result;
}
