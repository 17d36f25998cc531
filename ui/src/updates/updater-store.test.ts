import { describe, expect, it, vi } from 'vitest';
import { HostError } from '../host';
import type { UpdaterState } from './logic/update-state';
import { fakeUpdaterDeps, offer } from './testing/deps';
import { createUpdaterStore, type UpdaterStore } from './updater-store';

vi.spyOn(console, 'error').mockImplementation(() => undefined);
vi.spyOn(console, 'warn').mockImplementation(() => undefined);

/** A store that has heard there is no live session, so it may download in the background. */
function storeBetweenCalls(deps: ReturnType<typeof fakeUpdaterDeps>): UpdaterStore {
  const store = createUpdaterStore(deps);
  store.setLiveSessionActive(false);
  return store;
}

function pick(store: UpdaterStore, ...keys: (keyof UpdaterState)[]) {
  const s = store.get();
  return Object.fromEntries(keys.map((k) => [k, s[k]]));
}

describe('check', () => {
  it.each([
    {
      name: 'no update → idle, nothing held',
      deps: { check: async () => null },
      live: false,
      expected: { phase: 'idle', update: null, version: null, checkedAt: 1_000 },
    },
    {
      name: 'update found → downloads by itself and ends ready',
      deps: {},
      live: false,
      expected: { phase: 'ready', version: '0.9.0', progress: 100, downloadRequested: false },
    },
    {
      name: 'update found during a live session → deferred, not downloaded',
      deps: {},
      live: true,
      expected: { phase: 'deferred', version: '0.9.0', progress: null },
    },
    {
      name: 'update found with automatic downloads off → stays available',
      deps: { autoDownload: async () => false },
      live: false,
      expected: { phase: 'available', version: '0.9.0' },
    },
    {
      name: 'update found in a package-managed program → available, told about, never downloaded',
      deps: { check: async () => ({ ...offer(), installKind: 'package' as const }) },
      live: false,
      expected: { phase: 'available', version: '0.9.0', packageManaged: true },
    },
    {
      name: 'check fails → failed with the host text',
      deps: { check: async () => Promise.reject(new HostError('updater|check', 'the update manifest is not a JSON object')) },
      live: false,
      expected: { phase: 'failed', error: 'the update manifest is not a JSON object', checkedAt: 1_000 },
    },
    {
      name: 'download fails → failed, progress cleared',
      deps: { download: async () => Promise.reject(new Error('the signature does not match the downloaded file')) },
      live: false,
      expected: { phase: 'failed', error: 'the signature does not match the downloaded file', progress: null },
    },
  ])('$name', async ({ deps, live, expected }) => {
    const fakes = fakeUpdaterDeps(deps);
    const store = createUpdaterStore(fakes);
    store.setLiveSessionActive(live);
    await store.check(false);
    expect(pick(store, ...(Object.keys(expected) as (keyof UpdaterState)[]))).toEqual(expected);
    if (live || store.get().packageManaged) expect(fakes.download).not.toHaveBeenCalled();
  });

  it('never downloads in a package-managed program, even when asked or after a live session', async () => {
    const fakes = fakeUpdaterDeps({ check: async () => ({ ...offer(), installKind: 'package' as const }) });
    const store = createUpdaterStore(fakes);
    store.setLiveSessionActive(true);
    await store.check(true);
    store.setLiveSessionActive(false);
    await store.download(true);
    await store.retry();
    expect(fakes.download).not.toHaveBeenCalled();
    expect(store.get().phase).toBe('available');
  });

  it('is refused in the busy phases', async () => {
    const fakes = fakeUpdaterDeps();
    const store = storeBetweenCalls(fakes);
    await store.check(false);
    expect(store.get().phase).toBe('ready');
    await store.check(true);
    expect(fakes.check).toHaveBeenCalledTimes(1);

    let finish: (v: null) => void = () => undefined;
    const slow = createUpdaterStore(fakeUpdaterDeps({ check: () => new Promise((r) => (finish = r)) }));
    const first = slow.check(false);
    await slow.check(true);
    expect(slow.get().phase).toBe('checking');
    finish(null);
    await first;
  });

  it('closes the handle of an earlier check', async () => {
    const fakes = fakeUpdaterDeps({ autoDownload: async () => false });
    const store = createUpdaterStore(fakes);
    fakes.check.mockResolvedValueOnce(offer('0.9.0', 1)).mockResolvedValueOnce(offer('0.9.1', 2));
    await store.check(false);
    await store.check(false);
    expect(fakes.close).toHaveBeenCalledWith(1);
    expect(store.get().update).toEqual({ rid: 2, version: '0.9.1' });
  });

  it('a manual check brings back a dismissed banner', async () => {
    const store = createUpdaterStore(fakeUpdaterDeps({ check: async () => Promise.reject(new Error('offline')) }));
    await store.check(false);
    store.dismissBanner();
    await store.check(false);
    expect(store.get().bannerDismissed).toBe(true);
    await store.check(true);
    expect(store.get().bannerDismissed).toBe(false);
  });

  it('reports failures with their stage', async () => {
    const fakes = fakeUpdaterDeps({ check: async () => Promise.reject(new Error('offline')) });
    await createUpdaterStore(fakes).check(true);
    expect(fakes.report).toHaveBeenCalledWith(expect.any(Error), { source: 'updater', updater_stage: 'check', manual: true });
  });
});

describe('download progress', () => {
  it.each([
    { name: 'with a total', length: 200, chunks: [50, 51], seen: [25, 51] },
    { name: 'without a total', length: null, chunks: [50, 51], seen: [null, null] },
  ])('$name', async ({ length, chunks, seen }) => {
    const progress: (number | null)[] = [];
    let store!: UpdaterStore;
    const fakes = fakeUpdaterDeps({
      download: async (_rid, onEvent) => {
        onEvent({ event: 'Started', data: { contentLength: length } });
        for (const chunkLength of chunks) {
          onEvent({ event: 'Progress', data: { chunkLength } });
          progress.push(store.get().progress);
        }
      },
    });
    store = storeBetweenCalls(fakes);
    await store.check(false);
    expect(progress).toEqual(seen);
    expect(store.get().progress).toBe(100);
  });
});

describe('live sessions', () => {
  it('a session that ends starts the deferred download in the background', async () => {
    const fakes = fakeUpdaterDeps();
    const store = createUpdaterStore(fakes);
    store.setLiveSessionActive(true);
    await store.check(false);
    expect(store.get().phase).toBe('deferred');
    store.setLiveSessionActive(false);
    expect(pick(store, 'phase', 'downloadRequested')).toEqual({ phase: 'downloading', downloadRequested: false });
    await vi.waitFor(() => expect(store.get().phase).toBe('ready'));
  });

  it('"Download now" downloads during the session, as the user asked', async () => {
    const fakes = fakeUpdaterDeps();
    const store = createUpdaterStore(fakes);
    store.setLiveSessionActive(true);
    await store.check(false);
    const done = store.download(true);
    expect(pick(store, 'phase', 'downloadRequested')).toEqual({ phase: 'downloading', downloadRequested: true });
    await done;
    expect(store.get().phase).toBe('ready');
  });
});

describe('before the first answer about live sessions', () => {
  it.each([
    { name: 'no call running: it downloads then', live: false, phase: 'ready', downloads: 1 },
    { name: 'a call running: it waits for the call to end', live: true, phase: 'deferred', downloads: 0 },
  ])('an update found waits for the answer; $name', async ({ live, phase, downloads }) => {
    const fakes = fakeUpdaterDeps();
    const store = createUpdaterStore(fakes);
    await store.check(false);
    expect(store.get().phase).toBe('available');
    expect(fakes.download).not.toHaveBeenCalled();
    store.setLiveSessionActive(live);
    await vi.waitFor(() => expect(store.get().phase).toBe(phase));
    expect(fakes.download).toHaveBeenCalledTimes(downloads);
  });

  it('with automatic downloads off, the answer downloads nothing', async () => {
    const fakes = fakeUpdaterDeps({ autoDownload: async () => false });
    const store = createUpdaterStore(fakes);
    await store.check(false);
    store.setLiveSessionActive(false);
    await vi.waitFor(() => expect(fakes.autoDownload).toHaveBeenCalled());
    expect(store.get().phase).toBe('available');
    expect(fakes.download).not.toHaveBeenCalled();
  });
});

describe('retry, install, defer', () => {
  it('"Try again" downloads again when an update is known, else checks', async () => {
    const fakes = fakeUpdaterDeps({ download: vi.fn(async () => Promise.reject(new Error('cut off'))) });
    const store = storeBetweenCalls(fakes);
    await store.check(false);
    expect(store.get().phase).toBe('failed');
    fakes.download.mockResolvedValueOnce(undefined);
    await store.retry();
    expect(fakes.check).toHaveBeenCalledTimes(1);
    expect(store.get().phase).toBe('ready');

    const failing = fakeUpdaterDeps({ check: vi.fn(async () => Promise.reject(new Error('offline'))) });
    const other = createUpdaterStore(failing);
    await other.check(false);
    await other.retry();
    expect(failing.check).toHaveBeenCalledTimes(2);
  });

  it('"Restart now" clears the pending version, installs, then restarts', async () => {
    const fakes = fakeUpdaterDeps();
    const order: string[] = [];
    fakes.savePendingVersion.mockImplementation(async (v: string | null) => order.push(`pending=${v}`));
    fakes.install.mockImplementation(async () => order.push('install'));
    fakes.relaunch.mockImplementation(async () => order.push('relaunch'));
    const store = createUpdaterStore(fakes);
    await store.check(false);
    await store.installAndRelaunch();
    expect(order).toEqual(['pending=null', 'install', 'relaunch']);
    expect(store.get().phase).toBe('installing');
  });

  it('a failed install is failed with its text and reported', async () => {
    const fakes = fakeUpdaterDeps({ install: async () => Promise.reject(new Error('could not replace the program')) });
    const store = createUpdaterStore(fakes);
    await store.check(false);
    await store.installAndRelaunch();
    expect(pick(store, 'phase', 'error')).toEqual({ phase: 'failed', error: 'could not replace the program' });
    expect(fakes.relaunch).not.toHaveBeenCalled();
    expect(fakes.report).toHaveBeenCalledWith(expect.any(Error), {
      source: 'updater',
      updater_stage: 'install',
      target_version: '0.9.0',
    });
  });

  it('"Later" hides the banner and remembers the version for the next start', async () => {
    const fakes = fakeUpdaterDeps();
    const store = createUpdaterStore(fakes);
    await store.check(false);
    await store.defer();
    expect(store.get().bannerDismissed).toBe(true);
    expect(fakes.savePendingVersion).toHaveBeenCalledWith('0.9.0');
    expect(fakes.install).not.toHaveBeenCalled();
  });
});
