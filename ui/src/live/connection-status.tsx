import { VisuallyHidden } from '@mantine/core';
import { useTranslations } from 'use-intl';
import type { CoachingConnection } from './logic/connection-health';

/** The words for a connection state, with the wait when there is one. */
export function useConnectionText(): (connection: CoachingConnection) => string {
  const t = useTranslations('liveConnection');
  return (connection) => {
    switch (connection.kind) {
      case 'live':
        return t('announce.live');
      case 'connecting':
        return t('connecting');
      case 'reconnecting':
        return connection.retryInSeconds === null
          ? t('reconnecting')
          : t('reconnectingIn', { seconds: connection.retryInSeconds });
      case 'unreachable':
        return connection.retryInSeconds === null
          ? t('unreachable')
          : t('unreachableRetryIn', { seconds: connection.retryInSeconds });
      case 'signedOut':
        return t('signedOut');
      case 'ended':
        return t('ended');
    }
  };
}

/**
 * A polite live region that holds one sentence per kind of state: a screen reader hears each change once, and
 * neither a new wait between attempts nor the retry counting down makes it speak again.
 */
export function ConnectionAnnouncer({ connection }: { connection: CoachingConnection }) {
  const t = useTranslations('liveConnection.announce');
  return (
    <VisuallyHidden role="status" aria-live="polite" aria-atomic="true" data-connection-announcer>
      {t(connection.kind)}
    </VisuallyHidden>
  );
}
