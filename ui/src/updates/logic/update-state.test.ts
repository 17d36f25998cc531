import { describe, expect, it } from 'vitest';
import { failureKind } from './update-state';

describe('failureKind', () => {
  // The host's own texts, as the updater writes them.
  it.each([
    ['the signature does not match the downloaded file', 'damaged'],
    ['the update was signed with another key (A1, expected B2)', 'damaged'],
    ["the signature's trusted comment has been altered", 'damaged'],
    ["the update's signature is for another version", 'damaged'],
    ['the update is not a program for this system', 'damaged'],
    ['could not check for updates: Connection refused', 'unreachable'],
    ['the download failed: the update server answered HTTP 503', 'unreachable'],
    ['the update server answered HTTP 404', 'unreachable'],
    ['could not replace the program: Permission denied', 'other'],
    ['no update source is configured', 'other'],
  ])('%s → %s', (error, kind) => {
    expect(failureKind(error)).toBe(kind);
  });
});
