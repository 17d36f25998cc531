import { Badge, Loader, Menu } from '@mantine/core';
import { IconRefresh } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { useTranslations } from 'use-intl';
import { TwoLineLabel } from '../components';
import { getAppVersion } from '../host';
import { isBusy, menuLineKey } from './logic/update-state';
import { useUpdater } from './use-updates';
import { updaterStore, type UpdaterStore } from './updater-store';

/** The version the host reports, asked once per page. */
function useAppVersion(): string | null {
  const query = useQuery({ queryKey: ['app', 'version'], queryFn: getAppVersion, staleTime: Infinity, retry: false });
  return query.data ?? null;
}

/**
 * "Check for updates" in the preferences: the application version at the right, the update state under the label,
 * disabled while a check, download, ready update or installation is under way. Choosing it checks at once and
 * leaves the menu open.
 */
export function UpdateMenuItem({ store = updaterStore }: { store?: UpdaterStore }) {
  const t = useTranslations('updater');
  const version = useAppVersion();
  const phase = useUpdater((s) => s.phase, store);
  const lineKey = useUpdater(menuLineKey, store);
  return (
    <Menu.Item
      closeMenuOnClick={false}
      disabled={isBusy(phase)}
      leftSection={phase === 'checking' ? <Loader size={15} /> : <IconRefresh size={17} stroke={1.6} />}
      rightSection={
        version ? (
          <Badge size="sm" variant="default" radius="sm" fw={500} fz="micro" tt="none">
            v{version}
          </Badge>
        ) : null
      }
      onClick={() => void store.check(true)}
    >
      <TwoLineLabel label={t('checkForUpdates')} detail={lineKey ? t(lineKey) : null} />
    </Menu.Item>
  );
}
