import { Button, Center, Loader } from '@mantine/core';
import { IconAlertTriangle, IconCalendarEvent, IconWifiOff } from '@tabler/icons-react';
import { useTranslations } from 'use-intl';
import { isNetworkFailure } from '../api';
import { EmptyState } from '../components';

/** The list could not be read: in the user's words, with what to do. */
export function MeetingsLoadError({ error, retrying, onRetry }: { error: unknown; retrying: boolean; onRetry: () => void }) {
  const t = useTranslations('history');
  // The failure's technical text went to the error report already.
  const offline = isNetworkFailure(error);
  return (
    <Center py={60}>
      <EmptyState
        icon={offline ? <IconWifiOff size={28} stroke={1.5} /> : <IconAlertTriangle size={28} stroke={1.5} />}
        title={<span role="alert">{t('loadError')}</span>}
        action={
          <Button variant="default" onClick={onRetry} loading={retrying}>
            {t('retry')}
          </Button>
        }
      >
        {offline ? t('loadErrorOffline') : t('loadErrorService')}
      </EmptyState>
    </Center>
  );
}

/** The list's first read is under way. */
export function MeetingsLoading() {
  const t = useTranslations('history');
  return (
    <Center py={80}>
      <Loader color="teal" aria-label={t('loading')} />
    </Center>
  );
}

/** The workspace has no meetings at all (not a filter that leaves none). */
export function NoMeetings() {
  const t = useTranslations('history');
  return (
    <Center py={60}>
      <EmptyState icon={<IconCalendarEvent size={28} stroke={1.5} />} title={t('emptyHeading')}>
        {t('emptySubtext')}
      </EmptyState>
    </Center>
  );
}
