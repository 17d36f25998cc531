import { Alert, Badge, Box, Button, Group, Loader, Paper, ScrollArea, Stack, Text, Title } from '@mantine/core';
import { IconAlertTriangle, IconArrowLeft, IconCheck, IconSparkles, IconX } from '@tabler/icons-react';
import { useEffect, useRef, type ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { LiveDot } from '../components/live-dot';
import type { StreamState } from '../live/connection-loop';
import { coachingTurnId } from '../live/logic/coaching-state';
import {
  SESSION_EXPIRED,
  type Buyer,
  type CoachingTurn,
  type StreamingTip,
  type TranscriptChunk,
} from '../live/logic/types';
import { useLiveCoaching } from '../live/use-live-coaching';
import { useLiveTranscript } from '../live/use-live-transcript';
import { useActiveSession } from './use-active-session';

// A plain view of a meeting's two live streams (transcript, tips and buyers) that stands in for the full live
// session page until it lands. It reads the live hooks exactly as that page will, so the streams can already be
// used and checked end to end through the real relay.

/** "m:ss" from the start of the call; minutes keep counting past the hour. */
function callTime(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** The id the finished turn of a streaming tip gets, so the tip is not shown twice once it is done. */
function finishedTurnId(tip: StreamingTip): string {
  return coachingTurnId({ source: 'auto', generationId: tip.generationId, transcriptAnchorSeq: tip.transcriptAnchorSeq });
}

function StreamBadge({ stream, state }: { stream: 'transcript' | 'coaching'; state: StreamState }) {
  const t = useTranslations('placeholders');
  const color = state.status === 'open' ? 'teal' : state.status === 'error' ? 'red' : 'gray';
  return (
    <Badge
      role="status"
      variant="light"
      color={color}
      radius="sm"
      tt="none"
      fw={500}
      leftSection={state.status === 'open' ? <LiveDot size={6} /> : null}
    >
      {t('liveStreamStatus', { stream, status: state.status })}
    </Badge>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Paper withBorder radius="md" p="md" bg="var(--halvern-surface)">
      <Text fz="label" fw={600} tt="uppercase" lts={0.6} c="dimmed" mb="sm">
        {title}
      </Text>
      {children}
    </Paper>
  );
}

function TranscriptList({ chunks }: { chunks: TranscriptChunk[] }) {
  const t = useTranslations('placeholders');
  if (chunks.length === 0) {
    return (
      <Text fz="sm" c="dimmed">
        {t('liveTranscriptEmpty')}
      </Text>
    );
  }
  return (
    <Stack component="ul" aria-label={t('liveTranscript')} gap="sm" m={0} p={0} style={{ listStyle: 'none' }}>
      {chunks.map((chunk) => (
        <Box component="li" key={chunk.chunkSeq}>
          <Group gap={8} wrap="nowrap" align="baseline">
            <Text component="span" fz="sm" fw={600} c={chunk.isRep ? 'primary' : undefined}>
              {chunk.speakerName ?? chunk.speakerId}
            </Text>{' '}
            <Text
              component="time"
              fz="micro"
              c="dimmed"
              ff="monospace"
              dateTime={`PT${Math.floor(chunk.startMs / 1000)}S`}
            >
              {callTime(chunk.startMs)}
            </Text>{' '}
          </Group>
          <Text fz="sm" lh={1.55}>
            {chunk.text}
          </Text>
        </Box>
      ))}
    </Stack>
  );
}

function TipsList({ turns }: { turns: CoachingTurn[] }) {
  const t = useTranslations('placeholders');
  if (turns.length === 0) {
    return (
      <Text fz="sm" c="dimmed">
        {t('liveTipsEmpty')}
      </Text>
    );
  }
  return (
    <Stack component="ul" aria-label={t('liveTips')} gap="xs" m={0} p={0} style={{ listStyle: 'none' }}>
      {turns.map((turn) => (
        <Box component="li" key={turn.id} pl="sm" style={{ borderLeft: '2px solid var(--mantine-color-primary-3)' }}>
          {turn.source === 'ask' && turn.message ? (
            <Text fz="label" c="dimmed" mb={2}>
              {t('liveQuestion', { question: turn.message })}
            </Text>
          ) : null}
          <Text fz="sm" lh={1.55}>
            {turn.hint}
          </Text>
        </Box>
      ))}
    </Stack>
  );
}

/** One piece of advice on a buyer; the service words it as a whole sentence, so the icon only marks its kind. */
function BuyerAdvice({ kind, advice }: { kind: 'do' | 'avoid'; advice: string }) {
  const t = useTranslations('placeholders');
  const Icon = kind === 'do' ? IconCheck : IconX;
  return (
    <Group gap={6} wrap="nowrap" align="flex-start" mt={4}>
      <Icon
        size={14}
        stroke={2}
        role="img"
        aria-label={kind === 'do' ? t('liveBuyerDo') : t('liveBuyerAvoid')}
        color={`var(--mantine-color-${kind === 'do' ? 'teal' : 'red'}-6)`}
        style={{ flex: 'none', marginTop: 2 }}
      />
      <Text fz="label" lh={1.5}>
        {advice}
      </Text>
    </Group>
  );
}

function BuyersList({ buyers }: { buyers: Buyer[] }) {
  const t = useTranslations('placeholders');
  if (buyers.length === 0) {
    return (
      <Text fz="sm" c="dimmed">
        {t('liveBuyersEmpty')}
      </Text>
    );
  }
  return (
    <Stack component="ul" aria-label={t('liveBuyers')} gap="sm" m={0} p={0} style={{ listStyle: 'none' }}>
      {buyers.map((buyer) => (
        <Box component="li" key={buyer.name}>
          <Group justify="space-between" gap="xs" wrap="nowrap" align="baseline">
            <Text component="span" fz="sm" fw={600} truncate="end">
              {buyer.name}
            </Text>{' '}
            {buyer.compatibilityScore !== null ? (
              <Text component="span" fz="label" c="dimmed" style={{ flex: 'none' }}>
                {t('liveCompatibility', { score: buyer.compatibilityScore })}
              </Text>
            ) : null}
          </Group>
          {buyer.jobTitle ? (
            <Text fz="label" c="dimmed">
              {buyer.jobTitle}
            </Text>
          ) : null}
          {buyer.do ? <BuyerAdvice kind="do" advice={buyer.do} /> : null}
          {buyer.dont ? <BuyerAdvice kind="avoid" advice={buyer.dont} /> : null}
        </Box>
      ))}
    </Stack>
  );
}

/** What the user should know about a stream that is not live: nothing, a lapsed sign-in, or a retried failure. */
function StreamTrouble({ transcript, coaching }: { transcript: StreamState; coaching: StreamState }) {
  const t = useTranslations('placeholders');
  if (transcript.lastError === SESSION_EXPIRED || coaching.lastError === SESSION_EXPIRED) {
    return (
      <Alert color="red" variant="light" icon={<IconAlertTriangle size={18} />}>
        {t('liveSessionExpired')}
      </Alert>
    );
  }
  const failure = [transcript, coaching].find((s) => s.lastError && s.status !== 'open')?.lastError;
  if (!failure) return null;
  return (
    <Alert color="yellow" variant="light" icon={<IconAlertTriangle size={18} />} title={t('liveReconnecting')}>
      <Text fz="label" c="dimmed">
        {failure}
      </Text>
    </Alert>
  );
}

/**
 * A scrolling column that follows what is added at its end while the user is at the end, the way captions do,
 * and stays put while they read further up.
 */
function FollowingScrollArea({ grows, children }: { grows: number; children: ReactNode }) {
  const viewport = useRef<HTMLDivElement>(null);
  const atEnd = useRef(true);
  useEffect(() => {
    const v = viewport.current;
    if (v && atEnd.current) v.scrollTop = v.scrollHeight;
  }, [grows]);
  return (
    <ScrollArea
      flex={1}
      px="md"
      pb="md"
      type="auto"
      viewportRef={viewport}
      onScrollPositionChange={({ y }) => {
        const v = viewport.current;
        if (v) atEnd.current = v.scrollHeight - v.clientHeight - y < 48;
      }}
    >
      {children}
    </ScrollArea>
  );
}

/** The interim live view of one meeting: its transcript, tips, buyers and the state of both streams. */
export function InterimLiveView({ calendarEventId }: { calendarEventId: string }) {
  const t = useTranslations('placeholders');
  const navigate = useNavigate();
  const transcript = useLiveTranscript(calendarEventId);
  const coaching = useLiveCoaching(calendarEventId);
  const active = useActiveSession();
  const title = (active?.calendarEventId === calendarEventId && active.meetingTitle?.trim()) || t('liveTitle');

  const tip = coaching.streamingTip;
  const writing = tip && !coaching.turns.some((turn) => turn.id === finishedTurnId(tip)) ? tip : null;
  const preparing = !writing && coaching.pendingAnchorSeqs.size > 0;

  return (
    <Stack h="100%" gap={0}>
      <Group px="xl" pt="xl" pb="md" justify="space-between" align="flex-start" wrap="nowrap">
        <Box miw={0}>
          <Title order={1} size="h3" lineClamp={1}>
            {title}
          </Title>
          <Text fz="sm" c="dimmed" mt={2}>
            {t('liveInterimNote')}
          </Text>
          <Group gap="xs" mt="sm">
            <StreamBadge stream="transcript" state={transcript} />
            <StreamBadge stream="coaching" state={coaching} />
          </Group>
        </Box>
        <Button
          variant="default"
          leftSection={<IconArrowLeft size={16} stroke={1.6} />}
          onClick={() => navigate('/sessions')}
          style={{ flex: 'none' }}
        >
          {t('backToMeetings')}
        </Button>
      </Group>

      <Box px="xl">
        <StreamTrouble transcript={transcript} coaching={coaching} />
      </Box>

      <Box flex={1} mih={0} px="xl" pb="xl" pt="md" style={{ display: 'flex', gap: 'var(--mantine-spacing-lg)' }}>
        <Box flex={3} miw={0} mih={0} style={{ display: 'flex', flexDirection: 'column' }}>
          <Paper
            withBorder
            radius="md"
            bg="var(--halvern-surface)"
            flex={1}
            mih={0}
            style={{ display: 'flex', flexDirection: 'column' }}
          >
            <Text fz="label" fw={600} tt="uppercase" lts={0.6} c="dimmed" px="md" pt="md" pb="sm">
              {t('liveTranscript')}
            </Text>
            <FollowingScrollArea grows={transcript.chunks.length}>
              <TranscriptList chunks={transcript.chunks} />
            </FollowingScrollArea>
          </Paper>
        </Box>

        <ScrollArea flex={2} miw={260} type="auto">
          <Stack gap="md">
            <Section title={t('liveTips')}>
              <Stack gap="sm">
                {writing ? (
                  <Paper
                    component="section"
                    aria-label={t('liveTipWriting')}
                    radius="md"
                    p="sm"
                    bg="var(--mantine-color-primary-light)"
                  >
                    <Group gap={6} mb={4}>
                      <IconSparkles size={14} stroke={1.6} color="var(--mantine-color-primary-6)" />
                      <Text fz="micro" fw={600} c="primary">
                        {t('liveTipWriting')}
                      </Text>
                    </Group>
                    <Text fz="sm" lh={1.55}>
                      {writing.hint}
                    </Text>
                  </Paper>
                ) : null}
                {preparing ? (
                  <Group gap="xs">
                    <Loader size={12} />
                    <Text fz="label" c="dimmed">
                      {t('liveTipPreparing')}
                    </Text>
                  </Group>
                ) : null}
                <TipsList turns={coaching.turns} />
              </Stack>
            </Section>
            <Section title={t('liveBuyers')}>
              <BuyersList buyers={coaching.buyers} />
            </Section>
          </Stack>
        </ScrollArea>
      </Box>
    </Stack>
  );
}
