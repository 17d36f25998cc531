import { ActionIcon, Avatar, Box, Button, Group, Paper, Stack, Text } from '@mantine/core';
import { IconChevronLeft, IconChevronRight, IconFocusCentered } from '@tabler/icons-react';
import { forwardRef, memo, useLayoutEffect, useRef, useState, type Ref } from 'react';
import { useTranslations } from 'use-intl';
import {
  COACH_AVATAR,
  CopyTextButton,
  QuestionBox,
  QuestionThread,
  SuggestedQuestions,
  ThreadToggle,
  useDockBoxTexts,
  type CoachingTurn,
} from '../../coaching';
import type { StreamingTip } from '../logic/types';
import { useTipText } from '../live-text';
import classes from './live-page.module.css';
import type { AnchoredTip } from '../logic/types';
import type { TipPosition } from './logic/tips';

export interface TipAreaProps {
  /** The tip being written while the seller follows the latest, else the navigator's tip. */
  tip: StreamingTip | AnchoredTip | null;
  /** Where the tip sits in the call, on the header's clock ("01:04"); empty when that is not known. */
  tipTime: string;
  position: TipPosition;
  onPrevious: () => void;
  onNext: () => void;
  onJump: (chunkSeq: number) => void;
}

/**
 * The tip's text, cut after five lines; a longer tip gets "Show more" to read the rest in place. The cut is
 * measured after drawing, and again when the text grows while it is being written or the dock changes width.
 */
function TipText({ tip }: { tip: StreamingTip | AnchoredTip }) {
  const t = useTranslations('liveSession.dock');
  // Read here, not by the page: a tip being written draws only this text again with each delta.
  const text = useTipText(tip);
  const tipId = tip.id;
  const ref = useRef<HTMLParagraphElement>(null);
  const [expanded, setExpanded] = useState(false);
  const [cut, setCut] = useState(false);
  const [shownId, setShownId] = useState(tipId);
  if (shownId !== tipId) {
    // Another tip starts cut again.
    setShownId(tipId);
    setExpanded(false);
  }
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || expanded) return undefined;
    const measure = () => setCut(el.scrollHeight > el.clientHeight + 1);
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [text, expanded]);
  return (
    <>
      <Text
        ref={ref}
        id={`dock-tip-${tipId}`}
        fz="sm"
        lh={1.55}
        mt={6}
        lineClamp={expanded ? undefined : 5}
        // In full, a very long tip scrolls inside the dock rather than pushing the transcript out of view.
        style={{ whiteSpace: 'pre-wrap', overflowWrap: 'anywhere', ...(expanded ? { maxHeight: '40vh', overflowY: 'auto' } : {}) }}
        tabIndex={expanded ? 0 : undefined}
        data-testid="dock-tip-text"
      >
        {text}
      </Text>
      {cut || expanded ? (
        <Button
          size="compact-xs"
          variant="subtle"
          color="gray"
          mt={2}
          aria-expanded={expanded}
          aria-controls={`dock-tip-${tipId}`}
          onClick={() => setExpanded((open) => !open)}
        >
          {expanded ? t('showLess') : t('showMore')}
        </Button>
      ) : null}
    </>
  );
}

function CopyTip({ tip }: { tip: StreamingTip | AnchoredTip }) {
  const t = useTranslations('liveSession.dock');
  return <CopyTextButton text={useTipText(tip)} copyLabel={t('copy')} copiedLabel={t('copied')} failedLabel={t('copyFailed')} />;
}

function TipArea({ tip, tipTime: time, position, onPrevious, onNext, onJump }: TipAreaProps) {
  const t = useTranslations('liveSession.dock');
  if (!tip) {
    return (
      <Group gap="sm" wrap="nowrap">
        <Avatar src={COACH_AVATAR} size={28} radius="xl" alt="" />
        <Box>
          <Text fz="sm" fw={600}>
            {t('listeningHeading')}
          </Text>
          <Text fz="label" c="dimmed">
            {t('listeningSubtext')}
          </Text>
        </Box>
      </Group>
    );
  }
  const anchor = tip.transcriptAnchorSeq;
  return (
    <Box>
      <Group gap="xs" wrap="nowrap">
        <Avatar src={COACH_AVATAR} size={28} radius="xl" alt="" />
        <Text fz="micro" fw={700} tt="uppercase" lts={0.6} className={classes.accent}>
          {position.isLatest ? t('latestTip') : t('earlierTip')}
        </Text>
        {time ? (
          <Text fz="micro" c="dimmed" ff="monospace" data-testid="dock-tip-time">
            {time}
          </Text>
        ) : null}
        <Group gap={2} ml="auto" wrap="nowrap">
          <ActionIcon variant="subtle" size="sm" aria-label={t('prevTipAria')} disabled={!position.canPrevious} onClick={onPrevious}>
            <IconChevronLeft size={14} />
          </ActionIcon>
          <Text fz="micro" ff="monospace" c="dimmed" miw={36} ta="center">
            {t('tipPosition', { index: position.position, total: position.total })}
          </Text>
          <ActionIcon variant="subtle" size="sm" aria-label={t('nextTipAria')} disabled={!position.canNext} onClick={onNext}>
            <IconChevronRight size={14} />
          </ActionIcon>
        </Group>
      </Group>
      <TipText tip={tip} />
      <Group gap={4} mt={6}>
        <CopyTip tip={tip} />
        {typeof anchor === 'number' ? (
          <Button
            size="compact-xs"
            variant="subtle"
            className={classes.accent}
            leftSection={<IconFocusCentered size={14} />}
            onClick={() => onJump(anchor)}
          >
            {t('jumpToMoment')}
          </Button>
        ) : null}
      </Group>
    </Box>
  );
}

export interface DockProps extends TipAreaProps {
  thread: CoachingTurn[];
  threadOpen: boolean;
  onToggleThread: () => void;
  draft: string;
  onDraftChange: (text: string) => void;
  onSend: (text: string) => void;
  sending: boolean;
  onRetry: (turn: CoachingTurn) => void;
  boxRef: Ref<HTMLTextAreaElement>;
}

/**
 * The panel floating over the end of the transcript: questions and answers, the current tip, the question box.
 * Memoised: a new transcript line changes nothing here, and drawing the question box again measures its height.
 */
export const Dock = memo(forwardRef<HTMLDivElement, DockProps>(function Dock(
  { thread, threadOpen, onToggleThread, draft, onDraftChange, onSend, sending, onRetry, boxRef, ...tipArea },
  ref,
) {
  const boxTexts = useDockBoxTexts();
  return (
    <div className={classes.dock} ref={ref}>
      <Paper className={classes.dockInner} withBorder radius="lg" shadow="lg" p="md">
        <Stack gap="sm">
          <QuestionThread turns={thread} open={threadOpen} onRetry={onRetry} retryHeld={sending} />
          <TipArea {...tipArea} />
          {threadOpen ? null : <SuggestedQuestions onPick={onDraftChange} />}
          <Group justify="flex-end" gap={0} mb={-6}>
            <ThreadToggle open={threadOpen} onToggle={onToggleThread} />
          </Group>
          <QuestionBox
            ref={boxRef}
            value={draft}
            onChange={onDraftChange}
            onSend={onSend}
            sendHeld={sending}
            {...boxTexts}
          />
        </Stack>
      </Paper>
    </div>
  );
}));
