import { Alert } from '@mantine/core';
import { IconLockOpen } from '@tabler/icons-react';
import { useSyncExternalStore } from 'react';
import { useTranslations } from 'use-intl';
import { sessionRecords, type SessionRecordStore } from '../session';

/**
 * One line, while the credential store is failing, saying that the sign-in lives only until the program restarts
 * (the tokens are held in memory rather than written anywhere in the clear).
 */
export function TokensNotKeptNotice({ records = sessionRecords }: { records?: SessionRecordStore }) {
  const t = useTranslations('auth');
  const persistence = useSyncExternalStore(
    (listener) => records.subscribeTokenPersistence(listener),
    () => records.tokenPersistence,
  );
  if (persistence === 'kept') return null;
  return (
    <Alert color="yellow" variant="light" radius={0} icon={<IconLockOpen size={18} aria-hidden />}>
      {t('tokensNotKept')}
    </Alert>
  );
}
