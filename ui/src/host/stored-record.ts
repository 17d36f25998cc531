import { loadStore } from './store';

/**
 * One object kept whole under one key of a host store file, changed only by read-merge-write. Both windows' pages
 * and several screens write the same records (the settings, the session), and each write replaces the whole
 * object: two writes that overlap would each write back the other's field as it was before. So every operation of
 * a record runs after the previous one of this page has settled, failed or not.
 */
export interface StoredRecord {
  /** Run `operation` once every earlier operation on this record has settled; answers its result. */
  serial<T>(operation: () => Promise<T>): Promise<T>;
  /** The stored value as it is (null when absent). Call it inside `serial` when the value will be written back. */
  read(): Promise<unknown>;
  /** Replace the stored value and save the file at once. Call it inside `serial`. */
  write(value: unknown): Promise<void>;
  /** `serial` read, `merge`, write: answers what was written. */
  update<T>(merge: (stored: unknown) => T): Promise<T>;
}

/** `fileName` is asked at every operation: a record's file may follow a setting (the session's follows the API). */
export function storedRecord(fileName: () => string, key: string): StoredRecord {
  let queue: Promise<unknown> = Promise.resolve();

  const record: StoredRecord = {
    serial<T>(operation: () => Promise<T>): Promise<T> {
      const run = queue.then(operation, operation);
      queue = run.catch(() => undefined);
      return run;
    },
    read: () => loadStore(fileName()).get(key),
    async write(value) {
      const store = loadStore(fileName());
      await store.set(key, value);
      await store.save();
    },
    update<T>(merge: (stored: unknown) => T): Promise<T> {
      return record.serial(async () => {
        const next = merge(await record.read());
        await record.write(next);
        return next;
      });
    },
  };
  return record;
}
