import { type Mock, vi } from 'vitest';
import type { UpdateDescription, UpdateDownloadEvent } from '../../host';
import type { UpdaterDeps } from '../updater-store';

export function offer(version = '0.9.0', rid = 1): UpdateDescription {
  return { rid, version, currentVersion: '0.8.3', date: null, body: null };
}

/** Fake host and settings for the update store: every call recorded, every answer replaceable. */
export type FakeUpdaterDeps = { [K in keyof UpdaterDeps]: Mock<UpdaterDeps[K]> };

export function fakeUpdaterDeps(overrides: Partial<UpdaterDeps> = {}): FakeUpdaterDeps {
  const deps: FakeUpdaterDeps = {
    check: vi.fn<UpdaterDeps['check']>(async () => offer()),
    download: vi.fn<UpdaterDeps['download']>(async (_rid, onEvent: (e: UpdateDownloadEvent) => void) => {
      onEvent({ event: 'Started', data: { contentLength: 100 } });
      onEvent({ event: 'Progress', data: { chunkLength: 100 } });
      onEvent({ event: 'Finished', data: null });
    }),
    install: vi.fn<UpdaterDeps['install']>(async () => null),
    close: vi.fn<UpdaterDeps['close']>(async () => null),
    relaunch: vi.fn<UpdaterDeps['relaunch']>(async () => null),
    autoDownload: vi.fn<UpdaterDeps['autoDownload']>(async () => true),
    savePendingVersion: vi.fn<UpdaterDeps['savePendingVersion']>(async () => null),
    report: vi.fn<UpdaterDeps['report']>(),
    now: vi.fn<UpdaterDeps['now']>(() => 1_000),
  };
  for (const [key, impl] of Object.entries(overrides)) {
    const k = key as keyof UpdaterDeps;
    (deps as unknown as Record<string, unknown>)[k] = vi.isMockFunction(impl) ? impl : vi.fn(impl as never);
  }
  return deps;
}
