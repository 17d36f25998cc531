import { Button, Center, Progress, Stack, Text } from '@mantine/core';
import { type ReactNode, useEffect, useState, useSyncExternalStore } from 'react';
import { useTranslations } from 'use-intl';
import { reportError } from '../reporting';
import { readSettings, updateSettings } from '../settings';
import {
  checkForUpdate,
  closeUpdate,
  downloadUpdate,
  errorText,
  installUpdate,
  relaunch,
  type UpdateDownloadEvent,
} from '../host';
import { downloadPercent } from './logic/update-state';

export type GateOutcome = 'app' | 'restarting';

/** What the start-up screen shows: the version being installed, the step, and the download's per cent. */
export interface StartupStatus {
  version: string;
  step: 'checking' | 'downloading' | 'installing';
  /** Whole per cent of the download; null before it starts or when it sent no total. */
  progress: number | null;
}

export interface StartupInstallDeps {
  pendingVersion(): Promise<string | null>;
  clearPendingVersion(): Promise<unknown>;
  check: typeof checkForUpdate;
  download(rid: number, onEvent: (event: UpdateDownloadEvent) => void): Promise<void>;
  install(rid: number): Promise<unknown>;
  close(rid: number): Promise<unknown>;
  relaunch(): Promise<unknown>;
  report(error: unknown, properties: Record<string, unknown>): void;
  /** Told at each step, so the screen can say where the install stands. */
  status(status: StartupStatus): void;
}

/**
 * Installs the update the user put off with "Later", before the application shows. Answers "app" when the
 * application should start (nothing pending, another version offered, a failure, or the user chose to start
 * without updating) and "restarting" when the process restart is on its way. `skip` is honoured until the install
 * begins: an update half put in place cannot be taken back.
 */
export async function runStartupInstall(deps: StartupInstallDeps, skip?: AbortSignal): Promise<GateOutcome> {
  let pending: string | null;
  try {
    pending = await deps.pendingVersion();
  } catch {
    return 'app';
  }
  if (!pending) return 'app';
  const version = pending;
  let rid: number | null = null;
  // Choosing to start without updating stops a running download: the host ends it when its handle closes.
  const onSkip = () => rid !== null && deps.close(rid).catch(() => undefined);
  skip?.addEventListener('abort', onSkip);
  const skipped = () => skip?.aborted === true;
  deps.status({ version, step: 'checking', progress: null });
  try {
    const update = await deps.check();
    if (update) rid = update.rid;
    if (!update || update.version !== pending || skipped()) {
      if (update) await deps.close(update.rid).catch(() => undefined);
      await deps.clearPendingVersion();
      return 'app';
    }
    let total: number | null = null;
    let received = 0;
    deps.status({ version, step: 'downloading', progress: 0 });
    await deps.download(update.rid, (event) => {
      if (event.event === 'Started') total = event.data.contentLength ?? null;
      if (event.event !== 'Progress') return;
      received += event.data.chunkLength;
      deps.status({ version, step: 'downloading', progress: downloadPercent(received, total) });
    });
    if (skipped()) {
      await deps.close(update.rid).catch(() => undefined);
      await deps.clearPendingVersion();
      return 'app';
    }
    deps.status({ version, step: 'installing', progress: 100 });
    await deps.clearPendingVersion();
    await deps.install(update.rid);
    await deps.relaunch();
    return 'restarting';
  } catch (error) {
    // Cleared even now, so a broken update is not tried again at every start; the update itself is offered
    // again by the application's own check.
    if (!skipped()) {
      console.error('[updater] pending install failed:', errorText(error));
      deps.report(error, { source: 'updater', updater_stage: 'pending-install', target_version: pending });
    }
    await deps.clearPendingVersion().catch(() => undefined);
    return 'app';
  } finally {
    skip?.removeEventListener('abort', onSkip);
  }
}

function hostDeps(status: (s: StartupStatus) => void): StartupInstallDeps {
  return {
    pendingVersion: async () => (await readSettings()).pendingUpdateVersion,
    clearPendingVersion: () => updateSettings({ pendingUpdateVersion: null }),
    check: checkForUpdate,
    download: downloadUpdate,
    install: installUpdate,
    close: closeUpdate,
    relaunch,
    report: reportError,
    status,
  };
}

/** The start-up install of one page load: it runs once, whatever React does with the component. */
export interface StartupGateRun {
  start(): Promise<GateOutcome>;
  /** Where the install stands (null until the settings are read), and a way to hear when it moves. */
  status(): StartupStatus | null;
  onStatus(listener: () => void): () => void;
  /** Start without updating: honoured until the install itself begins. Answers whether it was. */
  skip(): boolean;
}

export function createStartupGateRun(
  makeDeps: (status: (s: StartupStatus) => void) => StartupInstallDeps = hostDeps,
): StartupGateRun {
  let run: Promise<GateOutcome> | null = null;
  let current: StartupStatus | null = null;
  const skipper = new AbortController();
  const listeners = new Set<() => void>();
  return {
    start() {
      run ??= runStartupInstall(
        makeDeps((status) => {
          current = status;
          for (const l of [...listeners]) l();
        }),
        skipper.signal,
      );
      return run;
    },
    status: () => current,
    onStatus(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    skip() {
      if (current?.step === 'installing') return false;
      skipper.abort();
      return true;
    },
  };
}

const pageRun = createStartupGateRun();

/**
 * Main window only, before anything else of the application: while a pending update installs, the whole window
 * shows which version installs and how far it got, with a way to start without it; otherwise the application.
 */
export function StartupUpdateGate({ children, run = pageRun }: { children: ReactNode; run?: StartupGateRun }) {
  const t = useTranslations('updater');
  const [outcome, setOutcome] = useState<GateOutcome | null>(null);
  const status = useSyncExternalStore(run.onStatus, run.status);

  useEffect(() => {
    let alive = true;
    void run.start().then((result) => alive && setOutcome(result));
    return () => {
      alive = false;
    };
  }, [run]);

  if (outcome === 'app') return <>{children}</>;
  if (!status) return null; // the settings read takes a moment; show nothing rather than the app first
  const startWithout = () => {
    if (run.skip()) setOutcome('app');
  };
  const stepText =
    status.step === 'checking'
      ? t('stateChecking')
      : status.step === 'installing'
        ? t('stateInstalling')
        : t('startupDownloading', { progress: status.progress ?? 0 });
  return (
    <Center h="100vh" p="md">
      <Stack align="stretch" gap="sm" w={340} maw="100%">
        <Stack gap={2} align="center" role="status">
          <Text fw={600}>{t('installingOnStartup')}</Text>
          <Text fz="sm" c="dimmed">
            {t('startupVersion', { version: status.version })}
          </Text>
        </Stack>
        <Progress
          aria-label={t('startupProgress')}
          value={status.step === 'downloading' && status.progress !== null ? status.progress : 100}
          // Without a total, and while checking or installing, the bar moves without claiming a figure.
          striped={status.step !== 'downloading' || status.progress === null}
          animated={status.step !== 'downloading' || status.progress === null}
          color="teal.9"
        />
        <Text fz="sm" ta="center" aria-live="off">
          {stepText}
        </Text>
        {status.step !== 'installing' ? (
          <Button variant="default" onClick={startWithout} style={{ alignSelf: 'center' }}>
            {t('startWithoutUpdating')}
          </Button>
        ) : null}
      </Stack>
    </Center>
  );
}
