import { reportError } from '../reporting';
import { readSettings, updateSettings } from '../settings';
import { createSmallStore, type SmallStore } from '../components';
import {
  checkForUpdate,
  closeUpdate,
  downloadUpdate,
  errorText,
  installUpdate,
  relaunch,
  type UpdateDescription,
  type UpdateDownloadEvent,
} from '../host';
import {
  downloadPercent,
  INITIAL_UPDATER_STATE,
  isBusy,
  type UpdaterState,
} from './logic/update-state';

/** What the store needs from the host and the settings record; tests pass their own. */
export interface UpdaterDeps {
  check(): Promise<UpdateDescription | null>;
  download(rid: number, onEvent: (event: UpdateDownloadEvent) => void): Promise<void>;
  install(rid: number): Promise<unknown>;
  close(rid: number): Promise<unknown>;
  relaunch(): Promise<unknown>;
  autoDownload(): Promise<boolean>;
  savePendingVersion(version: string | null): Promise<unknown>;
  report(error: unknown, properties: Record<string, unknown>): void;
  now(): number;
}

export const hostUpdaterDeps: UpdaterDeps = {
  check: checkForUpdate,
  download: downloadUpdate,
  install: installUpdate,
  close: closeUpdate,
  relaunch,
  autoDownload: async () => (await readSettings()).autoDownloadUpdates,
  savePendingVersion: (version) => updateSettings({ pendingUpdateVersion: version }),
  report: reportError,
  now: () => Date.now(),
};

export interface UpdaterStore extends Pick<SmallStore<UpdaterState>, 'get' | 'subscribe'> {
  check(manual: boolean): Promise<void>;
  download(manual: boolean): Promise<void>;
  retry(): Promise<void>;
  installAndRelaunch(): Promise<void>;
  defer(): Promise<void>;
  dismissBanner(): void;
  /** Whether a live session runs: true or false once the active-session read has answered, null before. */
  setLiveSessionActive(active: boolean | null): void;
}

function report(deps: UpdaterDeps, error: unknown, properties: Record<string, unknown>): void {
  console.error('[updater]', properties.updater_stage, 'failed:', errorText(error));
  deps.report(error, { source: 'updater', ...properties });
}

/** The update flow of one main window: phases, the busy rule, check, download, install, defer and the banner flag. */
export function createUpdaterStore(deps: UpdaterDeps = hostUpdaterDeps): UpdaterStore {
  const store = createSmallStore<UpdaterState>({ ...INITIAL_UPDATER_STATE });
  const patch = (fields: Partial<UpdaterState>) => store.set((s) => ({ ...s, ...fields }));

  async function download(manual: boolean): Promise<void> {
    const { update, liveSessionActive, packageManaged } = store.get();
    if (!update || packageManaged) return;
    // Never in the background during a call, nor before it is known whether one runs; the user may still ask.
    if (liveSessionActive !== false && !manual) {
      if (liveSessionActive) patch({ phase: 'deferred' });
      return;
    }
    patch({ phase: 'downloading', progress: 0, error: null, downloadRequested: manual });
    let total: number | null = null;
    let received = 0;
    try {
      await deps.download(update.rid, (event) => {
        if (event.event === 'Started') {
          total = event.data.contentLength ?? null;
        } else if (event.event === 'Progress') {
          received += event.data.chunkLength;
          patch({ progress: downloadPercent(received, total) });
        }
      });
      patch({ phase: 'ready', progress: 100, bannerDismissed: false, downloadRequested: false });
    } catch (error) {
      report(deps, error, { updater_stage: 'download', target_version: update.version });
      patch({ phase: 'failed', progress: null, error: errorText(error) });
    }
  }

  async function downloadIfAutomatic(): Promise<void> {
    let automatic: boolean;
    try {
      automatic = await deps.autoDownload();
    } catch (error) {
      console.warn('[updater] could not read the download setting:', errorText(error));
      return;
    }
    if (automatic && store.get().phase === 'available') await download(false);
  }

  async function check(manual: boolean): Promise<void> {
    if (isBusy(store.get().phase)) return;
    patch({ phase: 'checking', error: null, ...(manual ? { bannerDismissed: false } : {}) });
    try {
      const found = await deps.check();
      const earlier = store.get().update;
      if (earlier && earlier.rid !== found?.rid) deps.close(earlier.rid).catch(() => undefined);
      if (!found) {
        patch({ phase: 'idle', update: null, version: null, checkedAt: deps.now() });
        return;
      }
      const packageManaged = found.installKind === 'package';
      patch({
        phase: 'available',
        packageManaged,
        update: { rid: found.rid, version: found.version },
        version: found.version,
        checkedAt: deps.now(),
      });
      // The package manager brings this one: say so, download nothing.
      if (packageManaged) return;
      const live = store.get().liveSessionActive;
      // Not known yet: it stays "available" until the first answer about live sessions decides.
      if (live === null) return;
      if (live) {
        patch({ phase: 'deferred' });
        return;
      }
      if (!(await deps.autoDownload())) return;
    } catch (error) {
      report(deps, error, { updater_stage: 'check', manual });
      patch({ phase: 'failed', error: errorText(error), checkedAt: deps.now() });
      return;
    }
    await download(false);
  }

  return {
    get: store.get,
    subscribe: store.subscribe,
    check,
    download,
    retry: () => (store.get().update ? download(true) : check(true)),
    async installAndRelaunch() {
      const { update } = store.get();
      if (!update) return;
      patch({ phase: 'installing', error: null });
      try {
        await deps.savePendingVersion(null);
        await deps.install(update.rid);
        await deps.relaunch();
      } catch (error) {
        report(deps, error, { updater_stage: 'install', target_version: update.version });
        patch({ phase: 'failed', error: errorText(error) });
      }
    },
    async defer() {
      patch({ bannerDismissed: true });
      const { version } = store.get();
      if (!version) return;
      try {
        await deps.savePendingVersion(version);
      } catch (error) {
        console.warn('[updater] could not remember the update for the next start:', errorText(error));
      }
    },
    dismissBanner: () => patch({ bannerDismissed: true }),
    setLiveSessionActive(active) {
      const before = store.get();
      if (before.liveSessionActive === active) return;
      patch({ liveSessionActive: active });
      // The package manager brings a package's update whatever the call does.
      if (active === null || before.packageManaged) return;
      if (before.liveSessionActive === null && before.phase === 'available') {
        // An update found before the first answer waited for it.
        if (active) patch({ phase: 'deferred' });
        else void downloadIfAutomatic();
        return;
      }
      if (!active && before.phase === 'deferred') void download(false);
    },
  };
}

/** The main window's update flow (the widget window never mounts it). */
export const updaterStore = createUpdaterStore();
