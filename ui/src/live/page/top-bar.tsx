import { ActionIcon, Box, Center, Group, SegmentedControl, Text } from '@mantine/core';
import { IconArrowLeft, IconBolt, IconChartBar, IconFileText } from '@tabler/icons-react';
import { memo, type ReactNode, useLayoutEffect, useRef, useState } from 'react';
import { useTranslations } from 'use-intl';
import { LiveDot } from '../../components';
import { ConnectionAnnouncer, useConnectionText } from '../connection-status';
import type { CoachingConnection } from '../logic/connection-health';
import classes from './live-page.module.css';
import { statusDot, type StatusLabel, type Tab, titleColumnWidth } from './logic/session-state';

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

function boxWidth(element: Element | null | undefined): number {
  return element ? element.getBoundingClientRect().width : 0;
}

/** The width of a row's drawn children and the gaps between them: what it needs, whatever width it was given. */
function contentWidth(row: HTMLElement | null): number {
  if (!row) return 0;
  const widths = [...row.children].map(boxWidth).filter((w) => w > 0);
  const gap = parseFloat(getComputedStyle(row).columnGap) || 0;
  return widths.reduce((sum, w) => sum + w, 0) + gap * Math.max(0, widths.length - 1);
}

/** Less room than this for "· Live coaching session" shows only a letter or two of it: it goes instead. */
const SUBHEADER_MIN = 48;

/**
 * Gives the title the room the bar has: measures the bar, the tabs, the right column's controls and the whole title,
 * and sets the left column's width; says whether the title is still cut, so the full text can be offered on hover.
 */
function useTitleRoom(deps: unknown[]) {
  const barRef = useRef<HTMLElement>(null);
  const leftRef = useRef<HTMLDivElement>(null);
  const titleRef = useRef<HTMLHeadingElement>(null);
  const rightRef = useRef<HTMLDivElement>(null);
  const [layout, setLayout] = useState<{ left: number | null; cut: boolean; compactChip: boolean; noSubheader: boolean }>({
    left: null,
    cut: false,
    compactChip: false,
    noSubheader: false,
  });
  // The context chip's label, measured while it shows: the title may take its room (the chip keeps its icon, and its
  // name for assistive technology).
  const chipLabel = useRef(0);
  useLayoutEffect(() => {
    const bar = barRef.current;
    if (!bar) return undefined;
    let frame = 0;
    const measure = () => {
      const left = leftRef.current;
      const title = titleRef.current;
      if (!left || !title) return;
      const style = getComputedStyle(bar);
      const total = bar.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0);
      const gap = parseFloat(style.columnGap) || 0;
      const leftGap = parseFloat(getComputedStyle(left).columnGap) || 0;
      const label = bar.querySelector('[data-context-chip-label]');
      const labelShown = boxWidth(label);
      if (labelShown > 0) chipLabel.current = labelShown + 6;
      // The tabs' whole width, also when a title column measured for a wider window squeezes them.
      const tabs = bar.children[1];
      const middle = tabs ? Math.max(boxWidth(tabs), tabs.scrollWidth) : 0;
      const rightNow = contentWidth(rightRef.current);
      // The back button, the whole title and the gap between them; ceil, so that a fraction of a pixel does not cut it.
      const need = Math.ceil(boxWidth(left.children[0]) + leftGap + title.scrollWidth) + 1;
      const withLabel = label ? rightNow + (labelShown > 0 ? 0 : chipLabel.current) : rightNow;
      const fitsWithLabel = titleColumnWidth({ total, gap, middle, right: withLabel, title: need }) >= need;
      const compactChip = Boolean(label) && chipLabel.current > 0 && !fitsWithLabel;
      const right = compactChip ? withLabel - chipLabel.current : withLabel;
      const width = titleColumnWidth({ total, gap, middle, right, title: need });
      // The subheader goes when what would be left of it is a few letters: the title needs the room more.
      const noSubheader = width - need - leftGap < SUBHEADER_MIN;
      setLayout((was) =>
        was.left === width && was.compactChip === compactChip && was.noSubheader === noSubheader
          ? was
          : { ...was, left: width, compactChip, noSubheader },
      );
      // Read again after the new width has been laid out: is the title still cut?
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        const cut = title.scrollWidth > title.clientWidth;
        setLayout((was) => (was.cut === cut ? was : { ...was, cut }));
      });
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return () => cancelAnimationFrame(frame);
    const observer = new ResizeObserver(measure);
    observer.observe(bar);
    if (bar.children[1]) observer.observe(bar.children[1]);
    if (rightRef.current) observer.observe(rightRef.current);
    // The bundled fonts may arrive after the first measure and change every width.
    let stopped = false;
    document.fonts?.ready.then(() => {
      if (!stopped) measure();
    });
    return () => {
      stopped = true;
      observer.disconnect();
      cancelAnimationFrame(frame);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
  return { barRef, leftRef, titleRef, rightRef, ...layout };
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
  // Not the tab: choosing one changes no width in the bar (the chip that comes and goes with the live tab has its own
  // entry), and measuring as the tab's content is first drawn would lay the whole new content out an extra time.
  const room = useTitleRoom([title, showLiveTab, status, connection.kind, contextChip !== null]);
  const data = [
    ...(showLiveTab
      ? [{ value: 'live', label: <TabLabel icon={<IconBolt size={14} />}>{t('tabs.live')}</TabLabel> }]
      : []),
    { value: 'postCall', label: <TabLabel icon={<IconChartBar size={14} />}>{t('tabs.postCall')}</TabLabel> },
    { value: 'summary', label: <TabLabel icon={<IconFileText size={14} />}>{t('tabs.summary')}</TabLabel> },
  ];
  return (
    <header
      ref={room.barRef}
      className={classes.topBar}
      data-connection-shown={connectionShown || undefined}
      data-compact-chip={room.compactChip || undefined}
      style={room.left === null ? undefined : { gridTemplateColumns: `${room.left}px auto minmax(max-content, 1fr)` }}
    >
      <Group ref={room.leftRef} gap="xs" wrap="nowrap" miw={0}>
        <ActionIcon variant="subtle" color="gray" aria-label={t('topBar.backAria')} onClick={onBack}>
          <IconArrowLeft size={18} />
        </ActionIcon>
        {/* The title takes the room the bar has; the subheader gives way first. Cut, the whole title is its tooltip
            (its accessible name is the whole text anyway). */}
        <Text
          ref={room.titleRef}
          component="h1"
          fz="sm"
          fw={700}
          tt="uppercase"
          truncate="end"
          m={0}
          title={room.cut ? title : undefined}
          // Once the bar has been measured the title's column is sized for it; before that it keeps a few letters.
          style={{ flex: '0 1 auto', minWidth: room.left === null ? 72 : 0 }}
          data-testid="live-title"
        >
          {title}
        </Text>
        <Text
          fz="micro"
          ff="monospace"
          tt="uppercase"
          c="dimmed"
          truncate="end"
          className={classes.narrowHidden}
          style={{ flex: '0 1000 auto', minWidth: 0, ...(room.noSubheader ? { display: 'none' } : {}) }}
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
      <Group ref={room.rightRef} gap="sm" wrap="nowrap" justify="flex-end">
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
