import { Alert, List, Text } from '@mantine/core';
import { IconAlertTriangle } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { memo, useState } from 'react';
import { useTranslations } from 'use-intl';
import { creditsOptions } from '../api';
import { useAuthStore } from '../session';
import { blockedReasons, dismissalKey } from './logic/eligibility';

function readDismissed(orgId: string | null): boolean {
  if (!orgId) return false;
  try {
    return sessionStorage.getItem(dismissalKey(orgId)) === '1';
  } catch {
    return false;
  }
}

/** Says why live coaching is unavailable, until the user dismisses it for this workspace during this run. */
export const EligibilityAlert = memo(function EligibilityAlert({ enabled }: { enabled: boolean }) {
  const t = useTranslations('history.coachingBlocked');
  const orgId = useAuthStore((s) => s.orgId);
  const query = useQuery({ ...creditsOptions(orgId), enabled: enabled && orgId !== null });
  // Keyed by workspace: another workspace has its own dismissal.
  const [dismissedFor, setDismissedFor] = useState<Record<string, boolean>>({});
  if (!orgId || query.status !== 'success') return null;
  const reasons = blockedReasons(query.data);
  if (!reasons || dismissedFor[orgId] || readDismissed(orgId)) return null;

  const dismiss = () => {
    try {
      sessionStorage.setItem(dismissalKey(orgId), '1');
    } catch {
      // Without session storage the alert still goes away until the screen is opened again.
    }
    setDismissedFor((d) => ({ ...d, [orgId]: true }));
  };

  return (
    <Alert
      color="orange"
      variant="light"
      radius="md"
      icon={<IconAlertTriangle size={18} stroke={1.8} />}
      title={t('title')}
      withCloseButton
      closeButtonLabel={t('dismiss')}
      onClose={dismiss}
    >
      {reasons.length === 1 ? (
        <Text fz="sm">{t(reasons[0])}</Text>
      ) : (
        <List size="sm" spacing={2}>
          {reasons.map((key) => (
            <List.Item key={key}>{t(key)}</List.Item>
          ))}
        </List>
      )}
    </Alert>
  );
});
