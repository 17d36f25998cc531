/**
 * The store file that holds the session record for one API base URL: "session-<host>.json", where <host> is the
 * URL's host with its port, lower-cased, every character other than A-Z, a-z and 0-9 replaced by "-". One file
 * per service environment, so records of different environments never mix.
 */
export function sessionFileName(apiBaseUrl: string): string {
  let host = '';
  try {
    host = new URL(apiBaseUrl).host;
  } catch {
    host = '';
  }
  if (!host) return 'session-default.json';
  return `session-${host.toLowerCase().replace(/[^A-Za-z0-9]/g, '-')}.json`;
}
