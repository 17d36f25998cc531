import { Badge, Loader, Menu } from '@mantine/core';
import { IconRefresh } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { useTranslations } from 'use-intl';
import { getAppVersion } from '../host/app-info';
import { TwoLineLabel } from '../components/two-line-label';

export type UpdatePhase = 'idle' | 'checking' | 'available' | 'deferred' | 'downloading' | 'ready' | 'installing' | 'failed';

const BUSY: readonly UpdatePhase[] = ['checking', 'downloading', 'ready', 'installing'];

const PHASE_LINE: Record<Exclude<UpdatePhase, 'idle'>, string> = {
  checking: 'stateChecking',
  available: 'stateAvailable',
  downloading: 'stateDownloading',
  ready: 'stateReady',
  deferred: 'stateDeferred',
  installing: 'stateInstalling',
  failed: 'stateFailed',
};

/** The version the host reports, asked once per page. */
function useAppVersion(): string | null {
  const query = useQuery({ queryKey: ['app', 'version'], queryFn: getAppVersion, staleTime: Infinity, retry: false });
  return query.data ?? null;
}

/**
 * "Check for updates" in the preferences: the application version at the right, the update state under the label,
 * disabled while a check, download, ready update or installation is under way. The update flow supplies the
 * state and the check.
 */
export function CheckForUpdatesItem({
  phase,
  checked,
  onCheck,
}: {
  phase: UpdatePhase;
  /** At least one check has finished (an idle state then means "up to date"). */
  checked: boolean;
  onCheck: () => void;
}) {
  const t = useTranslations('updater');
  const version = useAppVersion();
  const detail = phase === 'idle' ? (checked ? t('upToDate') : null) : t(PHASE_LINE[phase]);
  return (
    <Menu.Item
      closeMenuOnClick={false}
      disabled={BUSY.includes(phase)}
      leftSection={phase === 'checking' ? <Loader size={15} /> : <IconRefresh size={17} stroke={1.6} />}
      rightSection={
        version ? (
          <Badge size="sm" variant="default" radius="sm" fw={500} fz="micro" tt="none">
            v{version}
          </Badge>
        ) : null
      }
      onClick={onCheck}
    >
      <TwoLineLabel label={t('checkForUpdates')} detail={detail} />
    </Menu.Item>
  );
}
