import { Center, Loader, Stack, Text } from '@mantine/core';
import { type ReactNode, useEffect, useState } from 'react';
import { useTranslations } from 'use-intl';
import { reportError } from '../reporting';
import { readSettings, updateSettings } from '../settings';
import { checkForUpdate, closeUpdate, downloadUpdate, errorText, installUpdate, relaunch } from '../host';

export type GateOutcome = 'app' | 'restarting';

export interface StartupInstallDeps {
  pendingVersion(): Promise<string | null>;
  clearPendingVersion(): Promise<unknown>;
  check: typeof checkForUpdate;
  download(rid: number): Promise<void>;
  install(rid: number): Promise<unknown>;
  close(rid: number): Promise<unknown>;
  relaunch(): Promise<unknown>;
  report(error: unknown, properties: Record<string, unknown>): void;
  /** Told once the install has begun, so the screen can say so. */
  installing(): void;
}

/**
 * Installs the update the user put off with "Later", before the application shows. Answers "app" when the
 * application should start (nothing pending, another version offered, or a failure) and "restarting" when the
 * process restart is on its way.
 */
export async function runStartupInstall(deps: StartupInstallDeps): Promise<GateOutcome> {
  let pending: string | null;
  try {
    pending = await deps.pendingVersion();
  } catch {
    return 'app';
  }
  if (!pending) return 'app';
  deps.installing();
  try {
    const update = await deps.check();
    if (!update || update.version !== pending) {
      if (update) await deps.close(update.rid).catch(() => undefined);
      await deps.clearPendingVersion();
      return 'app';
    }
    await deps.download(update.rid);
    await deps.clearPendingVersion();
    await deps.install(update.rid);
    await deps.relaunch();
    return 'restarting';
  } catch (error) {
    // Cleared even now, so a broken update is not tried again at every start.
    console.error('[updater] pending install failed:', errorText(error));
    deps.report(error, { source: 'updater', updater_stage: 'pending-install', target_version: pending });
    await deps.clearPendingVersion().catch(() => undefined);
    return 'app';
  }
}

function hostDeps(installing: () => void): StartupInstallDeps {
  return {
    pendingVersion: async () => (await readSettings()).pendingUpdateVersion,
    clearPendingVersion: () => updateSettings({ pendingUpdateVersion: null }),
    check: checkForUpdate,
    download: (rid) => downloadUpdate(rid, () => undefined),
    install: installUpdate,
    close: closeUpdate,
    relaunch,
    report: reportError,
    installing,
  };
}

/** The start-up install of one page load: it runs once, whatever React does with the component. */
export interface StartupGateRun {
  start(): Promise<GateOutcome>;
  /** Whether the install has begun (the screen says so), and a way to hear when it does. */
  isInstalling(): boolean;
  onInstalling(listener: () => void): () => void;
}

export function createStartupGateRun(makeDeps: (installing: () => void) => StartupInstallDeps = hostDeps): StartupGateRun {
  let run: Promise<GateOutcome> | null = null;
  let installingShown = false;
  const listeners = new Set<() => void>();
  return {
    start() {
      run ??= runStartupInstall(
        makeDeps(() => {
          installingShown = true;
          for (const l of [...listeners]) l();
        }),
      );
      return run;
    },
    isInstalling: () => installingShown,
    onInstalling(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

const pageRun = createStartupGateRun();

/**
 * Main window only, before anything else of the application: while a pending update installs, the whole window
 * shows a small spinner above "Installing update…"; otherwise the application.
 */
export function StartupUpdateGate({ children, run = pageRun }: { children: ReactNode; run?: StartupGateRun }) {
  const t = useTranslations('updater');
  const [outcome, setOutcome] = useState<GateOutcome | null>(null);
  const [installing, setInstalling] = useState(run.isInstalling());

  useEffect(() => {
    let alive = true;
    const stopListening = run.onInstalling(() => alive && setInstalling(true));
    void run.start().then((result) => alive && setOutcome(result));
    return () => {
      alive = false;
      stopListening();
    };
  }, [run]);

  if (outcome === 'app') return <>{children}</>;
  if (!installing) return null; // the settings read takes a moment; show nothing rather than the app first
  return (
    <Center h="100vh">
      <Stack align="center" gap="sm" role="status">
        <Loader size="sm" />
        <Text fz="sm">{t('installingOnStartup')}</Text>
      </Stack>
    </Center>
  );
}
