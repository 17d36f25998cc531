import {
  Box,
  Button,
  Group,
  Loader,
  SegmentedControl,
  Skeleton,
  Stack,
  Text,
  TextInput,
  UnstyledButton,
  VisuallyHidden,
} from '@mantine/core';
import { IconCheck, IconCopy, IconSearch } from '@tabler/icons-react';
import { useVirtualizer, type Virtualizer } from '@tanstack/react-virtual';
import {
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import { useTranslations } from 'use-intl';
import { writeClipboardText } from '../host';
import { momentColor, usePlayerState, type Player } from '../recording';
import type { Moment } from './logic/moments';
import { blockMatches, momentMatches, searchTerm } from './logic/search';
import { clock, twoDigits } from './logic/time';
import {
  activeBlockIndex,
  isRepBlock,
  speakerLabel,
  transcriptText,
  type TranscriptAvailability,
  type TranscriptBlock,
} from './logic/transcript-blocks';
import { CopyMomentLink } from './copy-moment-link';
import classes from './post-call.module.css';

export type RailMode = 'transcript' | 'all' | 'coaching';
/** The player counts as "at" a moment this close to it. */
export const NEAR_MS = 12_000;
/** The rail's width steps; it never gets narrower than 320 px. */
export const RAIL_WIDTHS = ['25rem', '32.5rem', '40rem'] as const;

/** Enter and Space act like a click on an element that is not a native button. */
export function onActivate(action: () => void) {
  return (event: KeyboardEvent) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      action();
    }
  };
}

/** The id of the line the player is in, or null before the first. */
function activeIdAt(blocks: readonly TranscriptBlock[], currentMs: number): TranscriptBlock['id'] | null {
  const i = activeBlockIndex(blocks, currentMs);
  return i === -1 ? null : blocks[i].id;
}

const BlockRow = memo(function BlockRow({
  block,
  blocks,
  player,
  you,
  canSeek,
}: {
  block: TranscriptBlock;
  /** Every line of the call, where the player's line is looked up (the rows shown may be a search's few). */
  blocks: readonly TranscriptBlock[];
  player: Player;
  you: boolean;
  canSeek: boolean;
}) {
  const t = useTranslations('liveSession.postCall.rail');
  // Each row follows the player itself: a seek redraws the line it leaves and the line it reaches, not the list.
  const active = usePlayerState(player, (s) => activeIdAt(blocks, s.currentMs) === block.id);
  const seek = () => player.seek(block.startMs);
  // Plain elements styled by class, not layout components: the rows mount as the list scrolls with the playhead,
  // so each one is on the path from a seek to its paint.
  return (
    <div
      className={`${classes.block} ${canSeek ? classes.seekable : ''}`}
      data-active={active || undefined}
      data-block-id={block.id}
      role={canSeek ? 'button' : undefined}
      tabIndex={canSeek ? 0 : undefined}
      title={canSeek ? t('playFromLine') : undefined}
      onClick={canSeek ? seek : undefined}
      onKeyDown={canSeek ? onActivate(seek) : undefined}
    >
      <div className={classes.blockHead}>
        <p className={classes.blockTime}>{clock(block.startMs)}</p>
        <p className={`${classes.blockSpeaker} ${classes.speaker}`}>
          {speakerLabel(block)}
          {you ? ` ${t('transcriptYou')}` : ''}
        </p>
      </div>
      <p className={classes.blockText}>{block.text}</p>
    </div>
  );
});

/** Said instead of (or above) the lines while the transcript stream is down, so a failure never reads as "no transcript". */
function StreamTrouble({ state, onRetry }: { state: 'reconnecting' | 'failed'; onRetry: () => void }) {
  const t = useTranslations('liveSession.postCall.rail');
  if (state === 'reconnecting') {
    return (
      <Group gap="xs" justify="center" py="sm" role="status">
        <Loader size="xs" />
        <Text fz="sm" c="dimmed">
          {t('transcriptReconnecting')}
        </Text>
      </Group>
    );
  }
  return (
    <Group gap="xs" justify="center" py="sm" role="alert">
      <Text fz="sm">{t('transcriptFailed')}</Text>
      <Button size="compact-sm" variant="light" onClick={onRetry}>
        {t('transcriptTryAgain')}
      </Button>
    </Group>
  );
}

/** A line's height before it has been drawn: the time and speaker over one or two lines of text. */
const estimateLine = () => 72;

/**
 * Keeps the player's line in view. A component of its own, drawing nothing: a new line redraws it alone, not the
 * list around it (whose virtualizer goes through the lines' places on each of its redraws).
 */
function FollowActive({
  blocks,
  shown,
  player,
  virtualizer,
  scroller,
}: {
  blocks: readonly TranscriptBlock[];
  shown: readonly TranscriptBlock[];
  player: Player;
  virtualizer: Virtualizer<HTMLDivElement, Element>;
  scroller: RefObject<HTMLDivElement>;
}): null {
  const activeId = usePlayerState(player, (s) => activeIdAt(blocks, s.currentMs));
  // The active line stays in view, as the recording plays and after a seek from anywhere in the view. A line
  // already drawn (at most a few lines away: a step of the keys, the next line as it plays) is scrolled to directly,
  // its place and height known; a line further away through the virtualizer, which settles on it over the next
  // frames as the lines around it are drawn and measured (each of those frames lays the page out once more, which
  // a step of a few lines need not pay for). `settling` is that scroll while it runs: a direct one waits for it.
  const settling = useRef<object | null>(null);
  const scrollFrame = useRef(0);
  useEffect(() => () => cancelAnimationFrame(scrollFrame.current), []);
  useEffect(() => {
    // A scroll still waiting for its frame was for the line before: this one decides afresh from where the list is.
    cancelAnimationFrame(scrollFrame.current);
    if (activeId === null) return;
    const index = shown.findIndex((b) => b.id === activeId);
    if (index === -1) return;
    const element = scroller.current;
    const item = virtualizer.getVirtualItems().find((i) => i.index === index);
    const top = virtualizer.scrollOffset;
    const height = virtualizer.scrollRect?.height;
    if (element && item && virtualizer.itemSizeCache.has(item.key) && top !== null && height && settling.current === null) {
      let to: number | null = null;
      if (item.start < top) to = item.start;
      else if (item.end > top + height) to = item.end - height;
      if (to === null) return;
      // In the next frame, just before it is laid out: written now, the scroll would lay out the page the seek has
      // just changed a first time. The lines it brings into view are drawn already (the virtualizer draws a few
      // beyond the edges), so the frame shows them; the virtualizer draws its new edges in the frame after.
      const target = to;
      scrollFrame.current = requestAnimationFrame(() => {
        element.scrollTop = target;
      });
      return;
    }
    const command = {};
    settling.current = command;
    virtualizer.scrollToIndex(index, {
      align: 'auto',
      // A scroll that a newer one replaced settles too: only the newest one clears the way.
      onSettled: () => {
        if (settling.current === command) settling.current = null;
      },
    });
    // Only a new active line moves the list.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activeId]);

  return null;
}

function TranscriptPane({
  blocks,
  state,
  onRetry,
  term,
  query,
  repSpeakerId,
  player,
  canSeek,
}: {
  blocks: readonly TranscriptBlock[];
  state: TranscriptAvailability;
  onRetry: () => void;
  term: string;
  query: string;
  repSpeakerId: string | null;
  player: Player;
  canSeek: boolean;
}) {
  const t = useTranslations('liveSession.postCall.rail');
  const scroller = useRef<HTMLDivElement>(null);
  const shown = useMemo(() => (term ? blocks.filter((b) => blockMatches(b, term)) : blocks), [blocks, term]);
  // The key function changes only with the lines shown: the virtualizer lays out every line again (thousands in a
  // long call) whenever it gets a new one, which on each render would be on every seek and scroll step.
  const itemKey = useCallback((index: number) => shown[index]?.id ?? index, [shown]);
  const virtualizer = useVirtualizer({
    count: shown.length,
    getScrollElement: () => scroller.current,
    estimateSize: estimateLine,
    getItemKey: itemKey,
    overscan: 6,
    // The list is never taller than the window: drawn for that height, the first lines are there in the list's first
    // pass, measured as they mount with the rest of the view laid out once, rather than only after the list has
    // been measured (one layout of the whole new view) and drawn again (a second one).
    initialRect: { width: 0, height: window.innerHeight },
  });

  const trouble = state === 'reconnecting' || state === 'failed' ? <StreamTrouble state={state} onRetry={onRetry} /> : null;
  // Kept in the same place whatever the pane shows, so that it keeps its hold on the line it last brought into view.
  return (
    <>
      <FollowActive blocks={blocks} shown={shown} player={player} virtualizer={virtualizer} scroller={scroller} />
      {paneContent()}
    </>
  );

  function paneContent(): ReactNode {
    if (blocks.length === 0) {
      if (trouble) return trouble;
      if (state === 'loading') {
        return (
          <Stack gap="md" aria-busy p={4}>
            {[0, 1, 2].map((i) => (
              <Stack key={i} gap={6}>
                <Skeleton height={10} width="30%" />
                <Skeleton height={12} width={`${90 - i * 15}%`} />
                <Skeleton height={12} width={`${70 - i * 10}%`} />
              </Stack>
            ))}
          </Stack>
        );
      }
      return (
        <Text fz="sm" c="dimmed" ta="center" py="lg">
          {t('noTranscript')}
        </Text>
      );
    }
    if (shown.length === 0) {
      return (
        <Text fz="sm" c="dimmed" ta="center" py="lg">
          {t('noLineMatch', { query })}
        </Text>
      );
    }
    const items = virtualizer.getVirtualItems();
    return (
      <>
        {trouble}
        <div ref={scroller} className={classes.railList} tabIndex={0} role="region" aria-label={t('modes.transcript')}>
          <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
            <div style={{ position: 'absolute', top: 0, left: 0, right: 0, transform: `translateY(${items[0]?.start ?? 0}px)` }}>
              {items.map((item) => {
                const block = shown[item.index];
                return (
                  <div key={item.key} ref={virtualizer.measureElement} data-index={item.index} className={classes.withLink}>
                    <BlockRow
                      block={block}
                      blocks={blocks}
                      player={player}
                      you={isRepBlock(block, repSpeakerId)}
                      canSeek={canSeek}
                    />
                    <CopyMomentLink atMs={block.startMs} className={classes.momentLink} />
                  </div>
                );
              })}
            </div>
          </div>
        </div>
      </>
    );
  }
}

/** Ids of the moments the player is within 12 s of, as one comparable text. */
function nearKey(moments: readonly Moment[], currentMs: number): string {
  let key = '';
  for (const m of moments) if (m.atMs !== undefined && Math.abs(m.atMs - currentMs) <= NEAR_MS) key += `${m.id} `;
  return key;
}

export function useNearMoments(moments: readonly Moment[], player: Player): Set<string> {
  const key = usePlayerState(player, (s) => nearKey(moments, s.currentMs));
  return useMemo(() => new Set(key.split(' ').filter(Boolean)), [key]);
}

function MomentsPane({
  moments,
  coachingOnly,
  term,
  query,
  player,
  selectedId,
  onSelect,
}: {
  moments: readonly Moment[];
  coachingOnly: boolean;
  term: string;
  query: string;
  player: Player;
  selectedId: string | null;
  onSelect: (moment: Moment) => void;
}) {
  const t = useTranslations('liveSession.postCall.rail');
  const pool = useMemo(() => (coachingOnly ? moments.filter((m) => m.kind === 'coaching') : moments), [moments, coachingOnly]);
  const shown = useMemo(() => (term ? pool.filter((m) => momentMatches(m, term)) : pool), [pool, term]);
  const near = useNearMoments(shown, player);
  if (pool.length === 0) {
    return (
      <Text fz="sm" c="dimmed" ta="center" py="lg">
        {coachingOnly ? t('noCoaching') : t('noMoments')}
      </Text>
    );
  }
  if (shown.length === 0) {
    return (
      <Text fz="sm" c="dimmed" ta="center" py="lg">
        {t('noMomentMatch', { query })}
      </Text>
    );
  }
  return (
    <Box className={classes.railList} role="list" aria-label={coachingOnly ? t('modes.coaching') : t('modes.all')}>
      {shown.map((moment) => (
        <div role="listitem" key={moment.id} className={classes.withLink}>
          <UnstyledButton
            className={classes.momentRow}
            data-selected={moment.id === selectedId || undefined}
            data-moment-id={moment.id}
            onClick={() => onSelect(moment)}
          >
            <Text fz="xs" ff="monospace" c="dimmed" fw={near.has(moment.id) ? 700 : 400} w={44} style={{ flex: 'none' }}>
              {moment.atMs !== undefined ? clock(moment.atMs) : '—'}
            </Text>
            <span className={classes.dot} style={{ background: momentColor(moment) }} aria-hidden />
            <Box style={{ minWidth: 0 }}>
              <Text fz="sm" lh={1.4} className={classes.twoLines}>
                {moment.headline}
              </Text>
              {moment.atMs === undefined ? (
                <Text fz="xs" c="dimmed">
                  {t('untimed')}
                </Text>
              ) : null}
            </Box>
          </UnstyledButton>
          {moment.atMs !== undefined ? <CopyMomentLink atMs={moment.atMs} className={classes.momentLink} /> : null}
        </div>
      ))}
    </Box>
  );
}

/** How long "Copied" or "Couldn't copy" stays on the button. */
const COPY_FEEDBACK_MS = 2000;

function CopyTranscript({ blocks }: { blocks: readonly TranscriptBlock[] }) {
  const t = useTranslations('liveSession.postCall.rail');
  const [copy, setCopy] = useState<'idle' | 'copied' | 'failed'>('idle');

  useEffect(() => {
    if (copy === 'idle') return undefined;
    const timer = setTimeout(() => setCopy('idle'), COPY_FEEDBACK_MS);
    return () => clearTimeout(timer);
  }, [copy]);

  // Through the one clipboard helper: the page's clipboard API when the engine allows it, else the host.
  const copyTranscript = async () => {
    try {
      await writeClipboardText(transcriptText(blocks));
      setCopy('copied');
    } catch (error) {
      console.error('[review] copy failed', error);
      setCopy('failed');
    }
  };

  const label = copy === 'copied' ? t('copied') : copy === 'failed' ? t('copyFailed') : t('copyTranscript');
  return (
    <>
      <Button
        size="xs"
        variant={copy === 'failed' ? 'light' : 'default'}
        color={copy === 'failed' ? 'red' : undefined}
        leftSection={copy === 'copied' ? <IconCheck size={14} /> : <IconCopy size={14} />}
        onClick={() => void copyTranscript()}
        data-copy-state={copy}
      >
        {label}
      </Button>
      <VisuallyHidden role="status">{copy === 'idle' ? '' : label}</VisuallyHidden>
    </>
  );
}

export interface RailProps {
  recordingCard: ReactNode | null;
  downloadButton: ReactNode | null;
  widthStep: number;
  onWider: () => void;
  blocks: readonly TranscriptBlock[];
  blocksState: TranscriptAvailability;
  onRetryBlocks: () => void;
  moments: readonly Moment[];
  repSpeakerId: string | null;
  player: Player;
  canSeek: boolean;
  selectedId: string | null;
  onSelectMoment: (moment: Moment) => void;
}

/** The left column: the recording with its buttons, then the transcript or the moments, searchable. */
export function RailContent({
  recordingCard,
  downloadButton,
  widthStep,
  onWider,
  blocks,
  blocksState,
  onRetryBlocks,
  moments,
  repSpeakerId,
  player,
  canSeek,
  selectedId,
  onSelectMoment,
}: RailProps) {
  const t = useTranslations('liveSession.postCall.rail');
  const [mode, setMode] = useState<RailMode>('transcript');
  const [query, setQuery] = useState('');
  const term = searchTerm(query);
  const coachingCount = useMemo(() => moments.filter((m) => m.kind === 'coaching').length, [moments]);

  return (
    <>
      {recordingCard}
      <Group gap="xs">
        <Button size="xs" variant="default" className={classes.wideOnly} onClick={onWider}>
          {widthStep === RAIL_WIDTHS.length - 1 ? t('narrower') : t('wider')}
        </Button>
        {blocks.length > 0 ? <CopyTranscript blocks={blocks} /> : null}
        {downloadButton}
      </Group>
      <Box className={classes.wideOnly} style={{ display: 'contents' }}>
        <SegmentedControl
          size="xs"
          fullWidth
          color="primary"
          aria-label={t('modeLabel')}
          value={mode}
          onChange={(value) => {
            setMode(value as RailMode);
            setQuery('');
          }}
          data={[
            { value: 'transcript', label: t('modes.transcript') },
            { value: 'all', label: `${t('modes.all')} ${twoDigits(moments.length)}` },
            { value: 'coaching', label: `${t('modes.coaching')} ${twoDigits(coachingCount)}` },
          ]}
        />
        <TextInput
          size="xs"
          leftSection={<IconSearch size={14} />}
          placeholder={mode === 'transcript' ? t('searchTranscript') : t('searchMoments')}
          aria-label={mode === 'transcript' ? t('searchTranscript') : t('searchMoments')}
          value={query}
          onChange={(event) => setQuery(event.currentTarget.value)}
        />
        {mode === 'transcript' ? (
          <TranscriptPane
            blocks={blocks}
            state={blocksState}
            onRetry={onRetryBlocks}
            term={term}
            query={query.trim()}
            repSpeakerId={repSpeakerId}
            player={player}
            canSeek={canSeek}
          />
        ) : (
          <MomentsPane
            moments={moments}
            coachingOnly={mode === 'coaching'}
            term={term}
            query={query.trim()}
            player={player}
            selectedId={selectedId}
            onSelect={onSelectMoment}
          />
        )}
      </Box>
    </>
  );
}
