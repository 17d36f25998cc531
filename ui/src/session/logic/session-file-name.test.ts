import { describe, expect, it } from 'vitest';
import { sessionFileName } from './session-file-name';

describe('sessionFileName', () => {
  it.each([
    ['https://api.halvern.com', 'session-api-halvern-com.json'],
    ['https://API.Halvern.COM/v1/', 'session-api-halvern-com.json'],
    ['https://api.halvern.com:8443', 'session-api-halvern-com-8443.json'],
    ['http://127.0.0.1:4010', 'session-127-0-0-1-4010.json'],
    ['https://staging_api.halvern.io', 'session-staging-api-halvern-io.json'],
    ['not a url', 'session-default.json'],
    ['', 'session-default.json'],
    ['file:///tmp/x', 'session-default.json'],
  ])('%s → %s', (url, name) => {
    expect(sessionFileName(url)).toBe(name);
  });
});
