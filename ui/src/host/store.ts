import { invoke } from './bridge';

/**
 * One JSON file of the host's key-value store (a bare file name in the app data directory). Changes are kept in
 * memory by the host and written 100 ms later, or at once by `save()`.
 */
export class HostStore {
  readonly path: string;

  constructor(path: string) {
    this.path = path;
  }

  async get<T = unknown>(key: string): Promise<T | null> {
    const value = await invoke('store|get', { path: this.path, key });
    return (value ?? null) as T | null;
  }
  set(key: string, value: unknown): Promise<null> {
    return invoke('store|set', { path: this.path, key, value });
  }
  has(key: string): Promise<boolean> {
    return invoke('store|has', { path: this.path, key });
  }
  delete(key: string): Promise<boolean> {
    return invoke('store|delete', { path: this.path, key });
  }
  keys(): Promise<string[]> {
    return invoke('store|keys', { path: this.path });
  }
  entries(): Promise<[string, unknown][]> {
    return invoke('store|entries', { path: this.path });
  }
  clear(): Promise<null> {
    return invoke('store|clear', { path: this.path });
  }
  save(): Promise<null> {
    return invoke('store|save', { path: this.path });
  }
  reload(): Promise<null> {
    return invoke('store|reload', { path: this.path });
  }
}

export function loadStore(path: string): HostStore {
  return new HostStore(path);
}
