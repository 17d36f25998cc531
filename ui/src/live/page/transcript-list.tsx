import { ActionIcon, Box, Button, Group, Paper, Skeleton, Stack, Text } from '@mantine/core';
import { IconArrowDown, IconArrowUp, IconMessages } from '@tabler/icons-react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { type CSSProperties, memo, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslations } from 'use-intl';
import { EmptyState, usePulse } from '../../components';
import { CopyTextButton } from '../../coaching';
import type { StreamStatus, TranscriptChunk } from '../logic/types';
import classes from './live-page.module.css';
import type { AnchoredTip } from '../logic/types';
import { lineTime } from './logic/call-clock';
import { isSellerLine, speakerColor, speakerInitial, speakerLabel } from './logic/transcript-rows';

/** How close to the end (px) still counts as "at the end": a reader there is following the call. */
const AT_END_SLACK = 120;
/** The transcript's first visible line is reported at most this often while the user scrolls. */
const ANCHOR_REPORT_MS = 200;
const ESTIMATED_ROW_PX = 72;
const estimateRow = () => ESTIMATED_ROW_PX;

export interface TipActions {
  onFocusTip: (id: string) => void;
  onAskAbout: (tip: AnchoredTip) => void;
}

/** A request from the dock to bring one utterance into view; `nonce` makes a repeated request count. */
export interface JumpRequest {
  chunkSeq: number;
  nonce: number;
}

interface RowProps extends TipActions {
  chunk: TranscriptChunk;
  tip: AnchoredTip | undefined;
  pending: boolean;
  highlighted: boolean;
  repSpeakerId: string | null;
}

/** "Orin is thinking" with dots that count up slowly while a tip is on its way. */
function PendingEllipsis({ children }: { children: string }) {
  const ref = usePulse<HTMLSpanElement>();
  return (
    <span ref={ref} className={classes.ellipsis}>
      {children}
    </span>
  );
}

function InlineTip({ tip, highlighted, onFocusTip, onAskAbout }: { tip: AnchoredTip; highlighted: boolean } & TipActions) {
  const t = useTranslations('liveSession');
  return (
    <Paper
      className={classes.tipCard}
      data-highlighted={highlighted || undefined}
      radius="sm"
      p="sm"
      mt="xs"
      ml={44}
      withBorder
      onClick={() => onFocusTip(tip.id)}
      aria-label={t('coaching.orinTipLabel')}
      role="note"
    >
      <Group justify="space-between" gap="xs" wrap="nowrap">
        <Text fz="micro" fw={700} className={classes.accent} tt="uppercase" lts={0.6}>
          {t('coaching.orinTipLabel')}
        </Text>
        <CopyTextButton
          text={tip.hint}
          copyLabel={t('dock.copy')}
          copiedLabel={t('dock.copied')}
          failedLabel={t('dock.copyFailed')}
        />
      </Group>
      <Text fz="sm" lh={1.55} mt={2} style={{ whiteSpace: 'pre-wrap', overflowWrap: 'anywhere' }}>
        {tip.hint}
      </Text>
      <Button
        mt={6}
        size="compact-xs"
        variant="light"
        className={classes.accent}
        onClick={(event) => {
          event.stopPropagation();
          onAskAbout(tip);
        }}
      >
        {t('dock.askAboutThis')}
      </Button>
    </Paper>
  );
}

/** One utterance, and under it the tip it prompted or a note that one is being written. */
export const TranscriptRow = memo(function TranscriptRow({
  chunk,
  tip,
  pending,
  highlighted,
  repSpeakerId,
  onFocusTip,
  onAskAbout,
}: RowProps) {
  const t = useTranslations('liveSession');
  const seller = isSellerLine(chunk, repSpeakerId);
  const colour = speakerColor(chunk.speakerId, seller);
  // Plain elements styled by class, not layout components: every new line of a call mounts a row, so each one is
  // on the path from the line's arrival to its paint.
  return (
    <div className={classes.line}>
      <div className={classes.lineBody}>
        <span
          aria-hidden
          className={classes.lineAvatar}
          style={
            {
              '--line-avatar-bg': `var(--mantine-color-${colour}-light)`,
              '--line-avatar-color': `var(--mantine-color-${colour}-light-color)`,
            } as CSSProperties
          }
        >
          {speakerInitial(chunk)}
        </span>
        <div className={classes.lineMain}>
          <div className={classes.lineHead}>
            <p className={`${classes.lineMeta} ${classes.lineSpeaker}`}>{speakerLabel(chunk)}</p>
            {seller ? (
              <span className={`${classes.youBadge} ${classes.accent}`}>
                <span className={classes.youBadgeLabel}>{t('transcript.youInline')}</span>
              </span>
            ) : null}
            <p className={`${classes.lineMeta} ${classes.lineTime}`}>{lineTime(chunk.startMs)}</p>
          </div>
          <p className={classes.lineText}>{chunk.text}</p>
        </div>
      </div>
      {tip ? (
        <InlineTip tip={tip} highlighted={highlighted} onFocusTip={onFocusTip} onAskAbout={onAskAbout} />
      ) : pending ? (
        <Text fz="label" c="dimmed" mt={6} ml={44} role="status">
          <PendingEllipsis>{t('coaching.autoPending').replace(/…$/, '')}</PendingEllipsis>
        </Text>
      ) : null}
    </div>
  );
});

/**
 * The round button over the list's end: to the top while the reader is at the end, else back to the latest line,
 * with the number of lines that came meanwhile. Memoised: it stays as it is for most new lines.
 */
const JumpButton = memo(function JumpButton({
  atEnd,
  unread,
  bottom,
  onTop,
  onEnd,
}: {
  atEnd: boolean;
  unread: number;
  bottom: number;
  onTop: () => void;
  onEnd: () => void;
}) {
  const t = useTranslations('liveSession.transcript');
  return (
    <Box className={classes.floating} style={{ bottom }}>
      {atEnd ? (
        <ActionIcon variant="default" radius="xl" size="lg" aria-label={t('jumpToTopAria')} onClick={onTop}>
          <IconArrowUp size={16} />
        </ActionIcon>
      ) : unread > 0 ? (
        <Button radius="xl" size="xs" color="teal" leftSection={<IconArrowDown size={14} />} onClick={onEnd}>
          {t('newLines', { count: unread })}
        </Button>
      ) : (
        <ActionIcon variant="default" radius="xl" size="lg" aria-label={t('jumpToLatestAria')} onClick={onEnd}>
          <IconArrowDown size={16} />
        </ActionIcon>
      )}
    </Box>
  );
});

export interface TranscriptListProps extends TipActions {
  chunks: TranscriptChunk[];
  status: StreamStatus;
  tipsByAnchor: Map<number, AnchoredTip>;
  pendingAnchors: ReadonlySet<number>;
  highlightedTipId: string | null;
  repSpeakerId: string | null;
  /** The call is running: the list follows its end while the user is there. */
  live: boolean;
  dockHeight: number;
  /** The utterance the user was reading when they left the tab (null at the end). */
  anchor: number | null;
  onAnchorChange: (chunkSeq: number | null) => void;
  jump: JumpRequest | null;
}

/**
 * The running transcript. Only the rows in view are in the page (a long call has thousands), rows are measured
 * as they render, and the list follows the end of the call only while the reader is there: reading back keeps
 * the position, and new lines are counted for the button that brings the reader back.
 *
 * Memoised: the page renders again on every piece of a streaming tip, and a render of this list measures every
 * row in view (a forced layout), which a tip being written does not need.
 */
export const TranscriptList = memo(function TranscriptList({
  chunks,
  status,
  tipsByAnchor,
  pendingAnchors,
  highlightedTipId,
  repSpeakerId,
  live,
  dockHeight,
  anchor,
  onAnchorChange,
  jump,
  onFocusTip,
  onAskAbout,
}: TranscriptListProps) {
  const t = useTranslations('liveSession.transcript');
  const scroller = useRef<HTMLDivElement>(null);
  const atEndRef = useRef(true);
  const [atEnd, setAtEnd] = useState(true);
  const [unread, setUnread] = useState(0);

  // The key function changes only with the lines: the virtualizer lays out every line again (thousands in a long
  // call) whenever it gets a new one, which on each render would be on every tip and scroll step too.
  const itemKey = useCallback((index: number) => chunks[index]?.chunkSeq ?? index, [chunks]);
  const virtualizer = useVirtualizer({
    count: chunks.length,
    getScrollElement: () => scroller.current,
    estimateSize: estimateRow,
    getItemKey: itemKey,
    overscan: 8,
    paddingEnd: dockHeight + 46,
  });

  const scrollToEnd = useCallback((smooth = false) => {
    const el = scroller.current;
    if (!el) return;
    el.scrollTo({ top: el.scrollHeight, behavior: smooth ? 'smooth' : 'auto' });
  }, []);

  // Where the reader is, as they scroll. "At the end" is read at once (it decides whether new lines pull the
  // view along); the first visible line is reported at most every 200 ms, and once more after the last event.
  const reportTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const lastReport = useRef(0);
  const report = useCallback(() => {
    lastReport.current = Date.now();
    const el = scroller.current;
    if (!el) return;
    if (atEndRef.current) {
      onAnchorChange(null);
      return;
    }
    const top = el.scrollTop;
    const first = virtualizer.getVirtualItems().find((item) => item.end > top);
    const chunk = first ? chunks[first.index] : undefined;
    if (chunk) onAnchorChange(chunk.chunkSeq);
  }, [chunks, onAnchorChange, virtualizer]);

  const onScroll = () => {
    const el = scroller.current;
    if (!el) return;
    const end = el.scrollHeight - el.scrollTop - el.clientHeight <= AT_END_SLACK;
    atEndRef.current = end;
    setAtEnd(end);
    if (end) setUnread(0);
    if (reportTimer.current) clearTimeout(reportTimer.current);
    const wait = ANCHOR_REPORT_MS - (Date.now() - lastReport.current);
    if (wait <= 0) report();
    reportTimer.current = setTimeout(report, ANCHOR_REPORT_MS);
  };
  useEffect(() => () => {
    if (reportTimer.current) clearTimeout(reportTimer.current);
  }, []);

  // First content: back to the line the reader left, or to the end of a running call.
  const placed = useRef(false);
  useLayoutEffect(() => {
    if (placed.current || chunks.length === 0) return;
    placed.current = true;
    const index = anchor === null ? -1 : chunks.findIndex((c) => c.chunkSeq === anchor);
    if (index !== -1) {
      atEndRef.current = false;
      setAtEnd(false);
      virtualizer.scrollToIndex(index, { align: 'start' });
    } else if (live) {
      scrollToEnd();
    }
  }, [anchor, chunks, live, scrollToEnd, virtualizer]);

  // New lines or tips: follow them at the end, count them elsewhere.
  const seen = useRef({ rows: chunks.length, tips: tipsByAnchor.size });
  useEffect(() => {
    const added = chunks.length - seen.current.rows;
    const grew = added > 0 || tipsByAnchor.size !== seen.current.tips;
    seen.current = { rows: chunks.length, tips: tipsByAnchor.size };
    if (!live || !grew || !placed.current) return;
    if (atEndRef.current) {
      setUnread(0);
      scrollToEnd();
    } else if (added > 0) {
      setUnread((n) => n + added);
    }
  }, [chunks.length, tipsByAnchor.size, live, scrollToEnd]);

  // Rows are measured after they render and the dock changes height: a reader at the end stays there.
  const totalSize = virtualizer.getTotalSize();
  useLayoutEffect(() => {
    if (live && atEndRef.current && placed.current) scrollToEnd();
  }, [totalSize, dockHeight, live, scrollToEnd]);
  useEffect(() => {
    const onResize = () => {
      if (live && atEndRef.current) scrollToEnd();
    };
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, [live, scrollToEnd]);

  // "Jump to moment" from the dock. The request outlives this list (the page keeps it while another tab shows),
  // so the one already there when the list mounts was handled by an earlier list: coming back must not jump again.
  const handledJump = useRef(jump?.nonce ?? null);
  useEffect(() => {
    if (!jump || jump.nonce === handledJump.current) return;
    handledJump.current = jump.nonce;
    const index = chunks.findIndex((c) => c.chunkSeq === jump.chunkSeq);
    if (index !== -1) virtualizer.scrollToIndex(index, { align: 'center', behavior: 'smooth' });
    // Only a new request moves the view, not new lines.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [jump]);

  const toEnd = useCallback(() => {
    setUnread(0);
    onAnchorChange(null);
    scrollToEnd(true);
  }, [onAnchorChange, scrollToEnd]);
  const toTop = useCallback(() => scroller.current?.scrollTo({ top: 0, behavior: 'smooth' }), []);

  if (chunks.length === 0) {
    return (
      <Box className={classes.scroller} pb={dockHeight + 46}>
        {status === 'connecting' ? (
          <Stack gap="lg" p="md" className={classes.column} aria-busy>
            {[0, 1, 2, 3].map((i) => (
              <Group key={i} gap="sm" wrap="nowrap" align="flex-start">
                <Skeleton circle height={32} />
                <Stack gap={6} flex={1}>
                  <Skeleton height={10} width="20%" />
                  <Skeleton height={12} width={`${70 - i * 10}%`} />
                </Stack>
              </Group>
            ))}
          </Stack>
        ) : (
          <Box pt={80}>
            <EmptyState icon={<IconMessages size={28} stroke={1.5} />} title={t('emptyHeading')}>
              {t('emptySubtext')}
            </EmptyState>
          </Box>
        )}
      </Box>
    );
  }

  const items = virtualizer.getVirtualItems();
  return (
    <>
      <div
        ref={scroller}
        className={classes.scroller}
        onScroll={onScroll}
        tabIndex={0}
        role="region"
        aria-label={t('railLabel')}
      >
        <div className={classes.column} style={{ height: totalSize }}>
          <div
            role="list"
            aria-label={t('railLabel')}
            style={{ position: 'absolute', top: 0, left: 0, right: 0, transform: `translateY(${items[0]?.start ?? 0}px)` }}
          >
            {items.map((item) => {
              const chunk = chunks[item.index];
              const tip = tipsByAnchor.get(chunk.chunkSeq);
              return (
                <div
                  key={item.key}
                  ref={virtualizer.measureElement}
                  data-index={item.index}
                  data-chunk-seq={chunk.chunkSeq}
                  role="listitem"
                  aria-posinset={item.index + 1}
                  aria-setsize={chunks.length}
                >
                  <TranscriptRow
                    chunk={chunk}
                    tip={tip}
                    pending={!tip && pendingAnchors.has(chunk.chunkSeq)}
                    highlighted={tip !== undefined && tip.id === highlightedTipId}
                    repSpeakerId={repSpeakerId}
                    onFocusTip={onFocusTip}
                    onAskAbout={onAskAbout}
                  />
                </div>
              );
            })}
          </div>
        </div>
      </div>
      <JumpButton atEnd={atEnd} unread={unread} bottom={dockHeight + 18} onTop={toTop} onEnd={toEnd} />
    </>
  );
});
