import {
  deleteSecret,
  errorText,
  getSecret,
  hostConfig,
  isCommandNotFound,
  setSecret,
  storedRecord,
  type StoredRecord as HostRecord,
} from '../host';
import { sessionFileName } from './logic/session-file-name';
import { defaultSessionRecord, type SessionRecord } from './types';

/**
 * The session record, kept by the host's key-value store under "session" in "session-<host>.json".
 *
 * The two token fields are credentials. While the host offers a credential store they live there, and the file
 * holds only a reference `{ "secretRef": "<key>" }` in their place. Only when there is no credential store at all
 * (no Secret Service on the session bus, or an older host without the commands) do they fall back to plain values
 * in the owner-only file, with a console warning, so the user still stays signed in. A store that exists but is
 * slow, locked or failing never gets that fallback: the tokens stay in this page's memory for the run, writes are
 * retried, and `tokenPersistence` says that a restart will need a new sign-in. Plain values written by the
 * fallback, or by an earlier version, are read as they are and moved into the credential store at the next write
 * once it is available.
 *
 * Every operation is a read-merge-write of the whole record through the same serial helper as the settings record,
 * so concurrent updates within the page never lose each other's fields.
 */

const STORE_KEY = 'session';
const TOKEN_FIELDS = ['deviceToken', 'cachedAccessToken'] as const;
type TokenField = (typeof TOKEN_FIELDS)[number];

interface SecretRef {
  secretRef: string;
}

type StoredToken = string | SecretRef | null;
type StoredRecord = Partial<Omit<SessionRecord, TokenField>> & Partial<Record<TokenField, StoredToken>>;

function isSecretRef(value: unknown): value is SecretRef {
  return typeof value === 'object' && value !== null && typeof (value as SecretRef).secretRef === 'string';
}

/** The host's answer when there is no credential store to ask, as opposed to one that failed this time. */
function isCredentialStoreAbsent(error: unknown): boolean {
  return isCommandNotFound(error) || errorText(error).startsWith('no credential store available');
}

/**
 * Whether the tokens of this page survive a restart: 'kept' (credential store, or the owner-only file when there
 * is no store), or 'this-run' (the store failed; they live in memory only until it answers again).
 */
export type TokenPersistence = 'kept' | 'this-run';

/** How long to wait before asking a failing credential store again. */
export const CREDENTIAL_STORE_RETRY_MS = 30_000;

function stringOrNull(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

/**
 * A credential store that does not answer (seen with no session bus on Linux) must not hold the record, and
 * with it sign-in and start-up, hostage: after this long the call counts as failed.
 */
export const CREDENTIAL_STORE_TIMEOUT_MS = 4_000;

function withTimeout<T>(promise: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`credential store did not answer within ${ms} ms`)), ms);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

/** Keep what looks like the record; anything malformed reads as its default. */
function normalise(stored: StoredRecord, tokens: Record<TokenField, string | null>): SessionRecord {
  const record = defaultSessionRecord();
  record.deviceToken = tokens.deviceToken;
  record.cachedAccessToken = tokens.cachedAccessToken;
  record.deviceTokenApiUrl = stringOrNull(stored.deviceTokenApiUrl);
  record.userId = stringOrNull(stored.userId);
  record.cachedTokenExpiry = typeof stored.cachedTokenExpiry === 'number' ? stored.cachedTokenExpiry : null;
  record.user = typeof stored.user === 'object' && stored.user !== null ? stored.user : null;
  record.workspaces = Array.isArray(stored.workspaces) ? stored.workspaces : [];
  record.orgId = stringOrNull(stored.orgId);
  return record;
}

interface Snapshot {
  record: SessionRecord;
  stored: StoredRecord;
}

export class SessionRecordStore {
  private readonly fileName: () => string;
  private readonly file: HostRecord;
  /**
   * Learnt from credential-store writes of this page: 'absent' (no store exists) stops further attempts and allows
   * the file fallback; 'failing' (a store that timed out or refused) keeps tokens in memory and retries.
   */
  private credentialStore: 'unknown' | 'available' | 'absent' | 'failing' = 'unknown';
  /** Tokens the failing store has not taken yet; they win over what the file holds. */
  private memoryTokens: Partial<Record<TokenField, string>> = {};
  private retryTimer: ReturnType<typeof setTimeout> | null = null;
  private persistenceListeners = new Set<() => void>();

  private readonly timeoutMs: number;
  private readonly retryMs: number;

  constructor(fileName: () => string, timeoutMs = CREDENTIAL_STORE_TIMEOUT_MS, retryMs = CREDENTIAL_STORE_RETRY_MS) {
    this.fileName = fileName;
    this.file = storedRecord(fileName, STORE_KEY);
    this.timeoutMs = timeoutMs;
    this.retryMs = retryMs;
  }

  /** Ask the credential store again at the next write (a test switching hosts; a page reload does it anyway). */
  forgetCredentialStoreState(): void {
    this.credentialStore = 'unknown';
    this.memoryTokens = {};
    if (this.retryTimer !== null) clearTimeout(this.retryTimer);
    this.retryTimer = null;
    this.notifyPersistence();
  }

  get tokenPersistence(): TokenPersistence {
    return Object.keys(this.memoryTokens).length > 0 ? 'this-run' : 'kept';
  }

  /** Calls `listener` whenever `tokenPersistence` may have changed; answers the unsubscribe function. */
  subscribeTokenPersistence(listener: () => void): () => void {
    this.persistenceListeners.add(listener);
    return () => this.persistenceListeners.delete(listener);
  }

  read(): Promise<SessionRecord> {
    return this.serial(async () => {
      const snapshot = await this.load();
      const hasPlainToken = TOKEN_FIELDS.some((f) => typeof snapshot.stored[f] === 'string');
      if (hasPlainToken && this.credentialStore !== 'absent' && this.credentialStore !== 'failing') {
        // Move plain tokens into the credential store behind this read, not before it: a slow credential
        // store must not delay start-up, and later record operations still wait for the move.
        void this.serial(async () => {
          const fresh = await this.load();
          const stillPlain = TOKEN_FIELDS.some((f) => typeof fresh.stored[f] === 'string');
          if (stillPlain) await this.write(fresh.record, fresh, new Set());
        }).catch(
          (error: unknown) => console.warn('[auth] could not move the tokens to the credential store:', errorText(error)),
        );
      }
      return snapshot.record;
    });
  }

  update(patch: Partial<SessionRecord>): Promise<SessionRecord> {
    return this.serial(async () => {
      const snapshot = await this.load();
      const next = { ...snapshot.record, ...patch };
      await this.write(next, snapshot, new Set(Object.keys(patch)));
      return next;
    });
  }

  reset(): Promise<void> {
    return this.serial(async () => {
      await this.write(defaultSessionRecord(), await this.load(), new Set(TOKEN_FIELDS));
    });
  }

  private serial<T>(operation: () => Promise<T>): Promise<T> {
    return this.file.serial(operation);
  }

  private async load(): Promise<Snapshot> {
    const raw = await this.file.read();
    const stored: StoredRecord = typeof raw === 'object' && raw !== null && !Array.isArray(raw) ? (raw as StoredRecord) : {};
    const [deviceToken, cachedAccessToken] = await Promise.all(
      TOKEN_FIELDS.map((field) => this.revealToken(field, stored[field])),
    );
    const tokens: Record<TokenField, string | null> = {
      deviceToken: this.memoryTokens.deviceToken ?? deviceToken,
      cachedAccessToken: this.memoryTokens.cachedAccessToken ?? cachedAccessToken,
    };
    return { record: normalise(stored, tokens), stored };
  }

  private async revealToken(field: TokenField, value: unknown): Promise<string | null> {
    if (typeof value === 'string') return value;
    if (!isSecretRef(value)) return null;
    try {
      return await withTimeout(getSecret(value.secretRef), this.timeoutMs);
    } catch (error) {
      // A locked or missing credential store reads as no token: start-up then shows the sign-in screen, and
      // the reference stays in the file for the next start.
      console.warn(`[auth] could not read ${field} from the credential store:`, errorText(error));
      return null;
    }
  }

  /**
   * Write `next` whole. Token fields named in `explicit` were set by the caller: null removes the credential,
   * a new value is protected. Others keep what the file holds (a reference we could not read just now stays),
   * except that a plain value moves into the credential store when one is there.
   */
  private async write(next: SessionRecord, previous: Snapshot, explicit: ReadonlySet<string>): Promise<void> {
    const out: StoredRecord = { ...next };
    for (const field of TOKEN_FIELDS) {
      const before = previous.stored[field] ?? null;
      const value = next[field];
      const inMemory = this.memoryTokens[field];
      if (explicit.has(field) && value === null) {
        out[field] = null;
        this.forgetMemoryToken(field);
        if (isSecretRef(before)) {
          await withTimeout(deleteSecret(before.secretRef), this.timeoutMs).catch((error: unknown) =>
            console.warn(`[auth] could not remove ${field} from the credential store:`, errorText(error)),
          );
        }
      } else if (explicit.has(field) && value !== null && value !== previous.record[field]) {
        out[field] = await this.protect(field, value, before);
      } else if (inMemory !== undefined) {
        out[field] = await this.protect(field, inMemory, before);
      } else if (typeof before === 'string' && this.credentialStore !== 'absent') {
        out[field] = await this.protect(field, before, before);
      } else {
        out[field] = before;
      }
    }
    await this.file.write(out);
  }

  /**
   * Put `value` into the credential store and answer what the file holds for it: the reference; the plain value
   * only when no store exists; and when the store failed, nothing new: the token stays in memory, a reference
   * the file had stays (it may still be readable after a restart), a plain value never goes in.
   */
  private async protect(field: TokenField, value: string, before: StoredToken): Promise<StoredToken> {
    if (this.credentialStore === 'absent') return value;
    const key = `${this.fileName()}:${field}`;
    try {
      await withTimeout(setSecret(key, value), this.timeoutMs);
      this.credentialStore = 'available';
      this.forgetMemoryToken(field);
      return { secretRef: key };
    } catch (error) {
      if (isCredentialStoreAbsent(error)) {
        this.credentialStore = 'absent';
        this.forgetMemoryToken(field);
        console.warn('[auth] no credential store; tokens kept in the session file', errorText(error));
        return value;
      }
      if (this.credentialStore !== 'failing') {
        console.warn('[auth] the credential store failed; tokens kept in memory for this run', errorText(error));
      }
      this.credentialStore = 'failing';
      this.memoryTokens[field] = value;
      this.notifyPersistence();
      this.scheduleRetry();
      return isSecretRef(before) ? before : null;
    }
  }

  private forgetMemoryToken(field: TokenField): void {
    if (this.memoryTokens[field] === undefined) return;
    delete this.memoryTokens[field];
    this.notifyPersistence();
  }

  private notifyPersistence(): void {
    for (const listener of this.persistenceListeners) listener();
  }

  /** Ask the failing store again later, through an ordinary write of the record, while tokens wait in memory. */
  private scheduleRetry(): void {
    if (this.retryTimer !== null) return;
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      if (this.tokenPersistence === 'kept') return;
      void this.serial(async () => {
        const snapshot = await this.load();
        await this.write(snapshot.record, snapshot, new Set());
      }).catch((error: unknown) =>
        console.warn('[auth] could not write the session record:', errorText(error)),
      );
    }, this.retryMs);
  }
}

export const sessionRecords = new SessionRecordStore(() => sessionFileName(hostConfig().apiBaseUrl));

export function readSessionRecord(): Promise<SessionRecord> {
  return sessionRecords.read();
}

export function updateSessionRecord(patch: Partial<SessionRecord>): Promise<SessionRecord> {
  return sessionRecords.update(patch);
}

export function resetSessionRecord(): Promise<void> {
  return sessionRecords.reset();
}

/** The device token of the record when it was issued for this API base URL (or for an unknown one). */
export function deviceTokenFor(record: SessionRecord, apiBaseUrl: string): string | null {
  if (!record.deviceToken) return null;
  return record.deviceTokenApiUrl === null || record.deviceTokenApiUrl === apiBaseUrl ? record.deviceToken : null;
}

/**
 * Keep what the browser's sign-in callback brought, in one write: the user and the new device token, and no cached
 * access token, since one cached for whoever signed in before must not outlive this sign-in.
 */
export function recordSignIn(userId: string, deviceToken: string, apiBaseUrl: string): Promise<SessionRecord> {
  return updateSessionRecord({
    userId,
    deviceToken,
    deviceTokenApiUrl: apiBaseUrl,
    cachedAccessToken: null,
    cachedTokenExpiry: null,
  });
}
