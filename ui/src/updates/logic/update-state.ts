/** Where the update flow stands. */
export type UpdatePhase =
  | 'idle'
  | 'checking'
  | 'available'
  | 'deferred'
  | 'downloading'
  | 'ready'
  | 'installing'
  | 'failed';

/** The update a check found: the host's handle and its version. */
export interface KnownUpdate {
  rid: number;
  version: string;
}

export interface UpdaterState {
  phase: UpdatePhase;
  /** A package manager installs updates of this program: it is told about, never downloaded. */
  packageManaged: boolean;
  update: KnownUpdate | null;
  version: string | null;
  /** Download progress in per cent, or null when the download sent no total. */
  progress: number | null;
  error: string | null;
  /** End of the last check, ms since 1970. */
  checkedAt: number | null;
  bannerDismissed: boolean;
  /** The running download was started by the user (it shows its percentage). */
  downloadRequested: boolean;
  /**
   * A live session of this organization is running; null until the first answer about it has come. Nothing is
   * downloaded in the background before that answer, so a call that is already running when the program starts is
   * never slowed down by an update.
   */
  liveSessionActive: boolean | null;
}

export const INITIAL_UPDATER_STATE: Readonly<UpdaterState> = Object.freeze({
  phase: 'idle',
  packageManaged: false,
  update: null,
  version: null,
  progress: null,
  error: null,
  checkedAt: null,
  bannerDismissed: false,
  downloadRequested: false,
  liveSessionActive: null,
});

const BUSY: readonly UpdatePhase[] = ['checking', 'downloading', 'ready', 'installing'];

/** A check is refused in these phases, and the menu item is disabled: "ready" stays until the user acts. */
export function isBusy(phase: UpdatePhase): boolean {
  return BUSY.includes(phase);
}

/** Received of total in whole per cent; null without a total. */
export function downloadPercent(received: number, total: number | null): number | null {
  if (total === null || total <= 0) return null;
  return Math.min(100, Math.round((received / total) * 100));
}

export type BannerSituation = 'installing' | 'downloading' | 'failed' | 'deferred' | 'ready' | 'fromPackageManager';

/**
 * Which banner shows, if any: always while installing and during a download the user asked for; ready, deferred
 * and failed until the user closes it. A background download shows nothing. In a package-managed program an update
 * that was found stays "available" and its banner says to get it from the package manager.
 */
export function bannerSituation(state: UpdaterState): BannerSituation | null {
  if (state.phase === 'installing') return 'installing';
  if (state.phase === 'downloading' && state.downloadRequested) return 'downloading';
  if (state.bannerDismissed) return null;
  if (state.phase === 'ready' || state.phase === 'deferred' || state.phase === 'failed') return state.phase;
  if (state.phase === 'available' && state.packageManaged) return 'fromPackageManager';
  return null;
}

/** Catalog key (under `updater`) of the menu item's second line, or null for none. */
export function menuLineKey(state: Pick<UpdaterState, 'phase' | 'checkedAt'>): string | null {
  switch (state.phase) {
    case 'idle':
      return state.checkedAt === null ? null : 'upToDate';
    case 'checking':
      return 'stateChecking';
    case 'available':
      return 'stateAvailable';
    case 'downloading':
      return 'stateDownloading';
    case 'ready':
      return 'stateReady';
    case 'deferred':
      return 'stateDeferred';
    case 'installing':
      return 'stateInstalling';
    case 'failed':
      return 'stateFailed';
  }
}

/** How a failure is told to the user: the host's text is technical and stays in the report and the details. */
export type FailureKind = 'damaged' | 'unreachable' | 'other';

/**
 * Sorts the host's failure text: a file whose signature or content does not hold up was damaged on the way or is
 * not ours; a failed request or transfer means the update server could not be reached.
 */
export function failureKind(error: string): FailureKind {
  if (/signature|signed with another key|not a program for this system/i.test(error)) return 'damaged';
  if (/could not check for updates|the download failed|update server answered|timed out|connection/i.test(error))
    return 'unreachable';
  return 'other';
}
