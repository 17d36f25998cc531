import { invoke } from './bridge';

/**
 * The OS credential store, by key. Every call rejects with a `HostError` when the host has no credential store
 * ("Command secrets|get not found" on a host without the facility, or the store's own error text).
 */
export function getSecret(key: string): Promise<string | null> {
  return invoke('secrets|get', { key });
}

export function setSecret(key: string, value: string): Promise<null> {
  return invoke('secrets|set', { key, value });
}

export function deleteSecret(key: string): Promise<null> {
  return invoke('secrets|delete', { key });
}
