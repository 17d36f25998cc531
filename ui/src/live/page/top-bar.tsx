import { ActionIcon, Box, Center, Group, SegmentedControl, Text } from '@mantine/core';
import { IconArrowLeft, IconBolt, IconChartBar, IconFileText } from '@tabler/icons-react';
import { memo, type ReactNode } from 'react';
import { useTranslations } from 'use-intl';
import { LiveDot } from '../../components';
import { ConnectionAnnouncer, useConnectionText } from '../connection-status';
import type { CoachingConnection } from '../logic/connection-health';
import classes from './live-page.module.css';
import { statusDot, type StatusLabel, type Tab } from './logic/session-state';

function TabLabel({ icon, children }: { icon: ReactNode; children: ReactNode }) {
  return (
    <Center style={{ gap: 6 }}>
      {icon}
      <span>{children}</span>
    </Center>
  );
}

function StatusDot({ botStatus }: { botStatus: string | null }) {
  const dot = statusDot(botStatus);
  if (dot === 'recording') return <LiveDot color="red" size={6} />;
  return (
    <Box
      component="span"
      aria-hidden
      style={{
        width: 6,
        height: 6,
        borderRadius: '50%',
        flex: 'none',
        backgroundColor: `var(--mantine-color-${dot === 'joined' ? 'teal' : 'gray'}-5)`,
      }}
    />
  );
}

export interface TopBarProps {
  title: string;
  tab: Tab;
  showLiveTab: boolean;
  onTab: (tab: Tab) => void;
  onBack: () => void;
  status: StatusLabel;
  botStatus: string | null;
  /** The running time of the call (a clock of its own, so that its ticks redraw only itself). */
  elapsed: ReactNode;
  contextChip: ReactNode;
  /** How the live streams stand; told in words whenever coaching is not live. */
  connection: CoachingConnection;
}

const STATUS_KEYS: Record<StatusLabel, 'endedLabel' | 'liveLabel' | 'joinedLabel' | 'notRecordingLabel'> = {
  ended: 'endedLabel',
  live: 'liveLabel',
  joined: 'joinedLabel',
  notRecording: 'notRecordingLabel',
};

/** Back, the meeting's title, the tabs, and how the call stands. Memoised: the page renders far more often. */
export const TopBar = memo(function TopBar({
  title,
  tab,
  showLiveTab,
  onTab,
  onBack,
  status,
  botStatus,
  elapsed,
  contextChip,
  connection,
}: TopBarProps) {
  const t = useTranslations('liveSession');
  const connectionText = useConnectionText();
  // "Ended" already says it all; any other state than live is worth the room, even in a narrow window.
  const connectionShown = connection.kind !== 'live' && connection.kind !== 'ended';
  const data = [
    ...(showLiveTab
      ? [{ value: 'live', label: <TabLabel icon={<IconBolt size={14} />}>{t('tabs.live')}</TabLabel> }]
      : []),
    { value: 'postCall', label: <TabLabel icon={<IconChartBar size={14} />}>{t('tabs.postCall')}</TabLabel> },
    { value: 'summary', label: <TabLabel icon={<IconFileText size={14} />}>{t('tabs.summary')}</TabLabel> },
  ];
  return (
    <header className={classes.topBar} data-connection-shown={connectionShown || undefined}>
      <Group gap="xs" wrap="nowrap" miw={0}>
        <ActionIcon variant="subtle" color="gray" aria-label={t('topBar.backAria')} onClick={onBack}>
          <IconArrowLeft size={18} />
        </ActionIcon>
        {/* Long labels (Greek) leave the title little room: it keeps at least a few letters, and the subheader
            gives way first. */}
        <Text component="h1" fz="sm" fw={700} tt="uppercase" truncate="end" m={0} style={{ flex: '0 1 auto', minWidth: 72 }}>
          {title}
        </Text>
        <Text
          fz="micro"
          ff="monospace"
          tt="uppercase"
          c="dimmed"
          truncate="end"
          className={classes.narrowHidden}
          style={{ flex: '0 1000 auto', minWidth: 0 }}
        >
          · {t('subheader')}
        </Text>
      </Group>
      <SegmentedControl
        size="xs"
        color="primary.8"
        value={tab}
        onChange={(value) => onTab(value as Tab)}
        data={data}
        aria-label={t('tabs.label')}
      />
      <Group gap="sm" wrap="nowrap" justify="flex-end">
        {contextChip}
        {connectionShown ? (
          <Text
            fz="label"
            fw={600}
            c={connection.kind === 'connecting' || connection.kind === 'reconnecting' ? 'orange.9' : 'dimmed'}
            style={{ flex: 'none', whiteSpace: 'nowrap' }}
            data-testid="live-connection"
            data-connection={connection.kind}
          >
            {connectionText(connection)}
          </Text>
        ) : null}
        <Group gap={6} wrap="nowrap">
          <StatusDot botStatus={botStatus} />
          <Text fz="label" fw={600} className={classes.narrowHidden} data-testid="live-status">
            {t(`topBar.${STATUS_KEYS[status]}`)}
          </Text>
        </Group>
        <Text fz="label" ff="monospace" aria-label={t('topBar.durationAria')} role="timer">
          {elapsed}
        </Text>
      </Group>
      <ConnectionAnnouncer connection={connection} />
    </header>
  );
});
