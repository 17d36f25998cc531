import { ActionIcon, Box, Button, Center, Loader, Paper, Stack, Tabs, Text } from '@mantine/core';
import { useLocalStorage, useMediaQuery } from '@mantine/hooks';
import { IconChartBar, IconLayoutSidebarLeftCollapse, IconLayoutSidebarLeftExpand } from '@tabler/icons-react';
import { useCallback, useMemo, useState, type ReactNode } from 'react';
import { useTranslations } from 'use-intl';
import type { Recording } from '../api';
import { DeferredTooltip, EmptyState } from '../components';
import { CallTimeline, speakerLanes, totalDurationMs, usePlayerState, type Player, RecordingCard } from '../recording';
import type { SessionReview } from '../review';
import { biggestGap, buildMoments, isTimed, type Moment, type MomentKind } from './logic/moments';
import { twoDigits } from './logic/time';
import { buildBlocks, type Chunk, type TranscriptAvailability } from './logic/transcript-blocks';
import { viewState } from './logic/view-state';
import { MomentList } from './moment-list';
import { OverviewTab, useReasonLine } from './overview-tab';
import classes from './post-call.module.css';
import { RAIL_WIDTHS, RailContent } from './rail';

export const GAP_OPEN_KEY = 'halvern.review.biggest-gap.open';

type Tab = 'overview' | MomentKind | 'ask';

const NO_CHAPTERS: never[] = [];

// The view is drawn afresh each time its tab is opened, with the transcript the page keeps: a long call's thousands
// of lines are joined into blocks once per transcript, not once per opening.
const blocksByChunks = new WeakMap<readonly Chunk[], ReturnType<typeof buildBlocks>>();
function blocksOf(chunks: readonly Chunk[]) {
  let blocks = blocksByChunks.get(chunks);
  if (!blocks) {
    blocks = buildBlocks(chunks);
    blocksByChunks.set(chunks, blocks);
  }
  return blocks;
}

/** From the lg breakpoint the rail is a column beside the main area that the user can collapse. */
const RAIL_COLUMN_QUERY = '(min-width: 75em)';

// A collapsed rail must not take focus or clicks; React 18 does not know the attribute, so it goes in as text.
const INERT = { inert: '' } as Record<string, string>;

export interface PostCallViewProps {
  /** The normalised session review, absent until the first read has answered. */
  review: SessionReview | undefined;
  /** The first read is still running. */
  reviewLoading: boolean;
  /** The recording, or null when it could not be read (then there is no card). */
  recording: Recording | null;
  streamUrl: string | null;
  /** The last read of the stream address failed; the card offers to read it again. */
  streamAddressFailed?: boolean;
  onStreamAddressFailed: () => void;
  /** The download button, offered only for a playable recording. */
  downloadButton: ReactNode | null;
  chunks: readonly Chunk[];
  chunksState: TranscriptAvailability;
  onRetryChunks: () => void;
  repSpeakerId: string | null;
  /** The "Ask Orin" tab's panel; without one there is no such tab. */
  askPanel?: ReactNode;
  player: Player;
}

/** The post-call analysis of one meeting: rail, tabs and the call timeline, or the state that stands instead. */
export function PostCallView({
  review,
  reviewLoading,
  recording,
  streamUrl,
  streamAddressFailed = false,
  onStreamAddressFailed,
  downloadButton,
  chunks,
  chunksState,
  onRetryChunks,
  repSpeakerId,
  askPanel,
  player,
}: PostCallViewProps) {
  const t = useTranslations('liveSession.postCall');
  const reasonLine = useReasonLine();
  const analysis = review?.analysis ?? null;
  const scored = review?.review ?? null;
  const chapters = review?.chapters ?? NO_CHAPTERS;

  const [tab, setTab] = useState<Tab>('overview');
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [widthStep, setWidthStep] = useState(0);
  const [railOpen, setRailOpen] = useState(true);
  // Below the breakpoint the rail is stacked above the main area with no way to hide it, so it always shows.
  const railColumn =
    useMediaQuery(RAIL_COLUMN_QUERY, window.matchMedia(RAIL_COLUMN_QUERY).matches, { getInitialValueInEffect: false }) ??
    true;
  const railHidden = railColumn && !railOpen;
  const [gapOpen, setGapOpen] = useLocalStorage<boolean>({ key: GAP_OPEN_KEY, defaultValue: true });

  const moments = useMemo(() => buildMoments(analysis, scored), [analysis, scored]);
  const timed = useMemo(() => moments.filter(isTimed), [moments]);
  const byKind = useMemo(
    () => ({
      coaching: moments.filter((m) => m.kind === 'coaching'),
      buyer: moments.filter((m) => m.kind === 'buyer'),
      objection: moments.filter((m) => m.kind === 'objection'),
    }),
    [moments],
  );
  const blocks = blocksOf(chunks);
  const gap = useMemo(() => biggestGap(scored, moments), [scored, moments]);
  const lanes = useMemo(() => speakerLanes(scored), [scored]);
  const totalMs = totalDurationMs(recording?.durationSeconds, chapters, timed);

  const ready = usePlayerState(player, (s) => s.ready);
  const playable = recording?.verdict === 'playable' && streamUrl !== null;
  const canSeek = playable && ready;

  const selectMoment = useCallback(
    (id: string, atMs?: number) => {
      const moment = moments.find((m) => m.id === id);
      if (!moment) return;
      setSelectedId(id);
      setTab(moment.kind);
      if (atMs !== undefined) player.seek(atMs);
    },
    [moments, player],
  );
  const toggleMoment = useCallback(
    (moment: Moment) => {
      if (selectedId === moment.id) {
        setSelectedId(null);
        return;
      }
      setSelectedId(moment.id);
      if (moment.atMs !== undefined && canSeek) player.seek(moment.atMs);
    },
    [selectedId, canSeek, player],
  );

  if (!review) {
    if (reviewLoading) {
      return (
        <Center flex={1}>
          <Loader size="sm" aria-label={t('loading')} />
        </Center>
      );
    }
    return <NotAvailable text={t('notAvailable')} />;
  }

  const state = viewState(analysis, scored, review.chapters, moments);
  if (state.kind === 'notAvailable') return <NotAvailable text={t('notAvailable')} />;

  const card =
    recording !== null ? (
      <RecordingCard
        recording={recording}
        streamUrl={streamUrl}
        addressFailed={streamAddressFailed}
        player={player}
        onAddressFailed={onStreamAddressFailed}
      />
    ) : null;
  // The download reads its own address: it needs a playable recording, not the stream address.
  const download = recording?.verdict === 'playable' ? downloadButton : null;

  if (state.kind === 'nothingToReview') {
    return (
      <Box className={classes.tabPanel} data-post-call-view="empty">
        <Stack maw={560} mx="auto" gap="md">
          {recording !== null && recording.verdict !== 'none' ? card : null}
          {download}
          <Paper withBorder radius="md" p="xl">
            <EmptyState icon={<IconChartBar size={28} stroke={1.5} />} title={t('emptyTitle')}>
              {reasonLine(state.reason)}
            </EmptyState>
          </Paper>
        </Stack>
      </Box>
    );
  }

  const tabLabel = (label: string, count: number, tone: 'dimmed' | 'violet') => (
    <>
      {label}{' '}
      <span className={tone === 'violet' ? `${classes.tabCount} ${classes.violet}` : classes.tabCount}>
        {twoDigits(count)}
      </span>
    </>
  );
  const RailToggleIcon = railOpen ? IconLayoutSidebarLeftCollapse : IconLayoutSidebarLeftExpand;

  return (
    <Box className={classes.view} data-post-call-view="full">
      <Box className={classes.body}>
        <Box
          component="aside"
          aria-label={t('rail.label')}
          className={classes.rail}
          data-hidden={railHidden || undefined}
          style={{ width: railHidden ? 0 : RAIL_WIDTHS[widthStep] }}
          aria-hidden={railHidden || undefined}
          {...(railHidden ? INERT : {})}
        >
          {/* The column only collapses: the media element inside it (and the player's hold on it) lives as long as
              the view, so hiding the recording neither stops it nor loses its place. */}
          <RailContent
            recordingCard={card}
            downloadButton={download}
            widthStep={widthStep}
            onWider={() => setWidthStep((s) => (s + 1) % RAIL_WIDTHS.length)}
            blocks={blocks}
            blocksState={chunksState}
            onRetryBlocks={onRetryChunks}
            moments={moments}
            repSpeakerId={repSpeakerId}
            player={player}
            canSeek={canSeek}
            selectedId={selectedId}
            onSelectMoment={(moment) => selectMoment(moment.id, moment.atMs)}
          />
        </Box>
        <Box className={classes.main} component="main" aria-label={t('tabs.label')} style={{ position: 'relative' }}>
          <DeferredTooltip label={railOpen ? t('rail.hideRecording') : t('rail.showRecording')}>
            <ActionIcon
              className={classes.railToggle}
              radius="xl"
              variant="default"
              size="md"
              aria-label={railOpen ? t('rail.hideRecording') : t('rail.showRecording')}
              aria-expanded={railOpen}
              onClick={() => setRailOpen((open) => !open)}
            >
              <RailToggleIcon size={16} />
            </ActionIcon>
          </DeferredTooltip>
          <Tabs
            value={tab}
            onChange={(value) => value && setTab(value as Tab)}
            variant="pills"
            radius="xl"
            keepMounted={false}
            style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0 }}
          >
            <Box className={classes.tabBar}>
              <Tabs.List aria-label={t('tabs.label')} style={{ flexWrap: 'nowrap' }}>
                <Tabs.Tab value="overview">{t('tabs.overview')}</Tabs.Tab>
                <Tabs.Tab value="coaching">{tabLabel(t('tabs.coaching'), byKind.coaching.length, 'dimmed')}</Tabs.Tab>
                <Tabs.Tab value="buyer">{tabLabel(t('tabs.buyer'), byKind.buyer.length, 'violet')}</Tabs.Tab>
                <Tabs.Tab value="objection">
                  {tabLabel(t('tabs.objections'), byKind.objection.length, 'violet')}
                </Tabs.Tab>
                {askPanel ? (
                  <Tabs.Tab value="ask" className={classes.askTab}>
                    {t('tabs.ask')}
                  </Tabs.Tab>
                ) : null}
              </Tabs.List>
              {tab === 'overview' && gap && !gapOpen ? (
                <Button size="compact-xs" variant="subtle" ml="auto" onClick={() => setGapOpen(true)}>
                  {t('overview.showGap')}
                </Button>
              ) : null}
            </Box>
            <Tabs.Panel value="overview" className={classes.tabPanel}>
              <OverviewTab
                review={scored}
                moments={moments}
                tipCount={analysis?.hints.length ?? 0}
                chapters={chapters}
                gap={gap}
                gapOpen={gapOpen}
                onHideGap={() => setGapOpen(false)}
                onReviewMoments={() => setTab('coaching')}
                canSeek={canSeek}
                onSeek={player.seek}
              />
            </Tabs.Panel>
            {(['coaching', 'buyer', 'objection'] as const).map((kind) => (
              <Tabs.Panel key={kind} value={kind} className={classes.tabPanel}>
                <MomentList
                  kind={kind}
                  moments={byKind[kind]}
                  selectedId={selectedId}
                  player={player}
                  canSeek={canSeek}
                  onToggle={toggleMoment}
                />
              </Tabs.Panel>
            ))}
            {askPanel ? (
              <Tabs.Panel value="ask" style={{ flex: 1, minHeight: 0, display: 'flex', flexDirection: 'column' }}>
                {askPanel}
              </Tabs.Panel>
            ) : null}
          </Tabs>
        </Box>
      </Box>
      <CallTimeline
        moments={timed}
        speakerLanes={lanes}
        chapters={chapters}
        totalMs={totalMs}
        player={player}
        selectedId={selectedId}
        onSelect={selectMoment}
      />
    </Box>
  );
}

function NotAvailable({ text }: { text: string }) {
  return (
    <Center flex={1} px="lg">
      <Text c="dimmed" ta="center" data-post-call-view="not-available">
        {text}
      </Text>
    </Center>
  );
}
