import { Text, UnstyledButton } from '@mantine/core';
import { useNavigate } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import type { ActiveSession } from '../api';
import { DeferredTooltip, LiveDot } from '../components';
import classes from './live-session-badge.module.css';

/** The meeting that is live now, one click away; nothing while no meeting is live. */
export function LiveSessionBadge({ activeSession, collapsed }: { activeSession: ActiveSession | null; collapsed: boolean }) {
  const t = useTranslations('liveSessionBadge');
  const navigate = useNavigate();
  if (!activeSession) return null;

  const title = activeSession.meetingTitle?.trim() || t('fallbackTitle');
  const open = () => navigate(`/live/${encodeURIComponent(activeSession.calendarEventId)}`);

  return (
    <DeferredTooltip label={t('goTo', { title })} position={collapsed ? 'right' : 'top'} withArrow openDelay={250}>
      <UnstyledButton
        className={classes.badge}
        data-collapsed={collapsed || undefined}
        onClick={open}
        // Drawn as a dot only, the badge is named by its tooltip; drawn in full, by the text it shows.
        aria-label={collapsed ? t('goTo', { title }) : undefined}
      >
        <LiveDot />
        {!collapsed && (
          <>
            <Text component="span" fz="micro" fw={700} tt="uppercase" lts={0.8} className={classes.live}>
              {t('live')}
            </Text>
            <Text component="span" fz="label" fw={500} truncate="end" className={classes.title}>
              {title}
            </Text>
          </>
        )}
      </UnstyledButton>
    </DeferredTooltip>
  );
}
