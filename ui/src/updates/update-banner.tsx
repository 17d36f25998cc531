import { Alert, Button, Group, Loader, Text } from '@mantine/core';
import { IconAlertTriangle, IconDownload } from '@tabler/icons-react';
import { useTranslations } from 'use-intl';
import { bannerSituation, failureKind } from './logic/update-state';
import { useUpdater } from './use-updates';
import { updaterStore, type UpdaterStore } from './updater-store';

/**
 * The update banner above the page: installing, a download the user asked for, a failure, an update paused for a
 * live session, one ready to install, or (when a package manager installed the program) a new version to get from
 * it. A failure is told in the user's words where its kind is known, with the host's technical text (plain text)
 * under "Details".
 */
export function UpdateBanner({ store = updaterStore }: { store?: UpdaterStore }) {
  const t = useTranslations('updater');
  const situation = useUpdater(bannerSituation, store);
  const version = useUpdater((s) => s.version ?? '', store);
  const progress = useUpdater((s) => s.progress ?? 0, store);
  const error = useUpdater((s) => s.error ?? '', store);
  if (!situation) return null;

  const busy = situation === 'installing' || situation === 'downloading';
  const failed = situation === 'failed';
  const closable = failed || situation === 'deferred' || situation === 'fromPackageManager';
  const kind = failed ? failureKind(error) : 'other';
  const text = {
    installing: t('installing'),
    downloading: t('downloadingNow', { progress }),
    failed: kind === 'damaged' ? t('failedDamaged') : kind === 'unreachable' ? t('failedUnreachable') : t('failed', { error }),
    deferred: t('deferredDuringSession', { version }),
    ready: t('ready', { version }),
    fromPackageManager: t('fromPackageManager', { version }),
  }[situation];

  return (
    <Alert
      role={failed ? 'alert' : 'status'}
      variant="light"
      color={failed ? 'red' : 'teal'}
      radius={0}
      py="xs"
      icon={busy ? <Loader size={16} color="teal" /> : failed ? <IconAlertTriangle size={18} /> : <IconDownload size={18} />}
      withCloseButton={closable}
      closeButtonLabel={t('dismiss')}
      onClose={() => store.dismissBanner()}
      styles={{ wrapper: { alignItems: 'center' }, icon: { marginTop: 0 } }}
    >
      <Group justify="space-between" wrap="wrap" gap="xs">
        <div style={{ minWidth: 0 }}>
          <Text fz="sm" style={{ overflowWrap: 'anywhere' }}>
            {text}
          </Text>
          {kind !== 'other' ? (
            <details>
              <Text component="summary" fz="xs" style={{ cursor: 'pointer' }}>
                {t('failureDetails')}
              </Text>
              <Text fz="xs" style={{ overflowWrap: 'anywhere' }}>
                {error}
              </Text>
            </details>
          ) : null}
        </div>
        <Group gap="xs" wrap="nowrap">
          {failed ? (
            // White on the toolkit's filled red reads at 3.84:1; shade 9 reaches 5.5:1 in both schemes.
            <Button size="compact-sm" color="red.9" onClick={() => void store.retry()}>
              {t('tryAgain')}
            </Button>
          ) : null}
          {situation === 'deferred' ? (
            <Button size="compact-sm" variant="light" color="teal" onClick={() => void store.download(true)}>
              {t('downloadNow')}
            </Button>
          ) : null}
          {situation === 'ready' ? (
            <>
              {/* Shade 9 for the same reason: white on the filled teal reads at 3.11:1. */}
              <Button size="compact-sm" color="teal.9" onClick={() => void store.installAndRelaunch()}>
                {t('restartNow')}
              </Button>
              <Button size="compact-sm" variant="subtle" color="teal" onClick={() => void store.defer()}>
                {t('later')}
              </Button>
            </>
          ) : null}
        </Group>
      </Group>
    </Alert>
  );
}
