import { Alert } from '@mantine/core';
import { IconAlertTriangle } from '@tabler/icons-react';
import { useTranslations } from 'use-intl';
import { SESSION_EXPIRED, type StreamStatus } from '../logic/types';

/** The worst a stream can say to the user: nothing, "reconnecting", or a lapsed sign-in. */
export function ConnectionNotice({ streams }: { streams: { status: StreamStatus; lastError: string | null }[] }) {
  const t = useTranslations('liveSession.connection');
  if (streams.some((s) => s.lastError === SESSION_EXPIRED)) {
    return (
      <Alert color="red" variant="light" icon={<IconAlertTriangle size={16} />} py={6} radius={0}>
        {t('sessionExpired')}
      </Alert>
    );
  }
  if (streams.some((s) => s.lastError && s.status !== 'open')) {
    return (
      <Alert color="yellow" variant="light" icon={<IconAlertTriangle size={16} />} py={6} radius={0} role="status">
        {t('reconnecting')}
      </Alert>
    );
  }
  return null;
}
