import { ActionIcon, Badge, Box, Button, Group, Paper, Stack, Text, Title, UnstyledButton } from '@mantine/core';
import { IconX } from '@tabler/icons-react';
import { memo, type ReactNode } from 'react';
import { useTranslations } from 'use-intl';
import { LEVERS, type Chapter, type Review } from '../review';
import type { Gap, Moment } from './logic/moments';
import { coachingCounts } from './logic/moments';
import { monologueVerdict, questionVerdict, talkRatioVerdict, type Verdict } from './logic/stats';
import { clock } from './logic/time';
import { reasonText, type ReasonText } from './logic/view-state';
import classes from './post-call.module.css';
import { onActivate } from './rail';
import { DeferredTooltip } from '../components';

const VERDICT_COLOR: Record<Verdict, string> = { onTarget: 'teal', low: 'orange', high: 'orange', long: 'orange' };

/** The words for a reason: the reason table's line, the service's own error text, or the generic line. */
export function useReasonLine(): (reason: ReasonText) => string {
  const t = useTranslations('liveSession.postCall');
  return (reason) => {
    if (reason.kind === 'error') return reason.text;
    if (reason.kind === 'reason') return t(`reasons.${reason.reason}`);
    return t('influence.unavailable');
  };
}

function Section({ title, children, aside }: { title: string; children: ReactNode; aside?: ReactNode }) {
  return (
    <Box component="section" aria-label={title}>
      <Group justify="space-between" mb="xs">
        <Title order={3} fz="md" fw={600}>
          {title}
        </Title>
        {aside}
      </Group>
      {children}
    </Box>
  );
}

function GapCard({
  gap,
  onReviewMoments,
  onHide,
}: {
  gap: Gap;
  onReviewMoments: () => void;
  onHide: () => void;
}) {
  const t = useTranslations('liveSession.postCall');
  const lever = t(`influence.levers.${gap.lever}`);
  const closed = gap.open === 0;
  return (
    <Paper
      withBorder
      radius="md"
      p="md"
      bg={closed ? 'var(--mantine-color-teal-light)' : undefined}
      component="section"
      aria-label={t('overview.gapHeading', { lever, count: gap.open })}
      data-gap-card
    >
      <Group justify="space-between" align="flex-start" wrap="nowrap">
        <Stack gap={6}>
          <Text fw={600}>{t('overview.gapHeading', { lever, count: gap.open })}</Text>
          <Text fz="sm">{closed ? t('overview.noGap') : t('overview.biggestGap', { lever, count: gap.open })}</Text>
          {closed ? null : (
            <Button size="xs" variant="light" w="fit-content" onClick={onReviewMoments}>
              {t('overview.reviewMoments')}
            </Button>
          )}
        </Stack>
        <DeferredTooltip label={t('overview.hideGap')}>
          <ActionIcon variant="subtle" color="gray" aria-label={t('overview.hideGap')} onClick={onHide}>
            <IconX size={16} />
          </ActionIcon>
        </DeferredTooltip>
      </Group>
    </Paper>
  );
}

const Influence = memo(function Influence({ review }: { review: Review | null }) {
  const t = useTranslations('liveSession.postCall');
  const reasonLine = useReasonLine();
  if (review?.status !== 'completed') {
    let line: string;
    if (!review) line = t('influence.unavailable');
    else if (review.status === 'failed') line = t('influence.failed');
    else line = reasonLine(reasonText(review.reason));
    return (
      <Section title={t('influence.title')}>
        <Text fz="sm" c="dimmed" data-influence-line>
          {line}
        </Text>
      </Section>
    );
  }
  const { composite, levers } = review.influence;
  return (
    <Section
      title={t('influence.title')}
      aside={
        composite !== null ? (
          <Text fw={700} fz="xl" data-influence-composite>
            {composite.toFixed(1)}{' '}
            <Text span c="dimmed" fz="sm" fw={500}>
              {t('influence.outOfTen')}
            </Text>
          </Text>
        ) : null
      }
    >
      <Box style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fit, minmax(160px, 1fr))', gap: 8 }}>
        {LEVERS.map((lever) => {
          const { score, rationale } = levers[lever];
          return (
            <Paper key={lever} withBorder radius="sm" p="sm">
              <Text fz="xs" c="dimmed">
                {t(`influence.levers.${lever}`)}
              </Text>
              {score !== null ? (
                <Text fw={600} fz="lg">
                  {t('influence.leverScore', { score })}
                </Text>
              ) : (
                <DeferredTooltip label={rationale ?? t('influence.notObserved')} multiline maw={280}>
                  <Text fw={600} fz="lg" tabIndex={0} aria-label={rationale ?? t('influence.notObserved')}>
                    —
                  </Text>
                </DeferredTooltip>
              )}
            </Paper>
          );
        })}
      </Box>
      {composite === null ? (
        <Text fz="sm" c="dimmed" mt="xs">
          {t('influence.compositeUnavailable')}
        </Text>
      ) : null}
    </Section>
  );
});

const Highlights = memo(function Highlights({ review }: { review: Review | null }) {
  const t = useTranslations('liveSession.postCall.highlights');
  const column = (title: string, items: { text: string }[], empty: string, tinted: boolean) => (
    <Paper withBorder radius="md" p="md" bg={tinted ? 'var(--mantine-color-teal-light)' : undefined}>
      <Title order={3} fz="sm" fw={600} mb="xs">
        {title}
      </Title>
      {items.length === 0 ? (
        <Text fz="sm" c="dimmed">
          {empty}
        </Text>
      ) : (
        <Stack gap={8} component="ol" style={{ listStyle: 'none', padding: 0, margin: 0 }}>
          {items.map((item, i) => (
            <Group key={i} gap={10} wrap="nowrap" align="flex-start" component="li">
              <Text fz="xs" ff="monospace" fw={700} mt={2}>
                {String(i + 1).padStart(2, '0')}
              </Text>
              <Text fz="sm" lh={1.5}>
                {item.text}
              </Text>
            </Group>
          ))}
        </Stack>
      )}
    </Paper>
  );
  return (
    <Box className={classes.highlights}>
      {column(t('didWellTitle'), review?.didWell ?? [], t('didWellEmpty'), true)}
      {column(t('toImproveTitle'), review?.toImprove ?? [], t('toImproveEmpty'), false)}
    </Box>
  );
});

function VerdictChip({ verdict, target }: { verdict: Verdict; target: string }) {
  const t = useTranslations('liveSession.postCall.stats');
  return (
    <DeferredTooltip label={target}>
      <Badge variant="light" color={VERDICT_COLOR[verdict]} size="sm" tabIndex={0} aria-description={target}>
        {t(`verdicts.${verdict}`)}
      </Badge>
    </DeferredTooltip>
  );
}

function RecordRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <Box className={classes.recordRow} role="row">
      <Text fz="sm" c="dimmed" role="rowheader">
        {label}
      </Text>
      <Group gap="xs" role="cell">
        {children}
      </Group>
    </Box>
  );
}

const CallRecord = memo(function CallRecord({
  review,
  moments,
  tipCount,
  chapterCount,
}: {
  review: Review | null;
  moments: readonly Moment[];
  tipCount: number;
  chapterCount: number;
}) {
  const t = useTranslations('liveSession.postCall');
  const stats = review?.status === 'completed' ? review.stats : null;
  const none = t('stats.notAvailable');
  const counts = coachingCounts(moments);
  const roster = review?.status === 'completed' ? review.roster : [];
  return (
    <Section title={t('overview.title')}>
      <Box role="table" aria-label={t('overview.title')}>
        <RecordRow label={t('overview.duration')}>
          <Text fz="sm">{stats?.durationMs != null ? clock(stats.durationMs) : none}</Text>
        </RecordRow>
        <RecordRow label={t('overview.talkRatio')}>
          <Text fz="sm">{stats?.talkRatio != null ? t('overview.percent', { value: Math.round(stats.talkRatio * 100) }) : none}</Text>
          {stats?.talkRatio != null ? (
            <VerdictChip verdict={talkRatioVerdict(stats.talkRatio)} target={t('stats.targets.talkRatio')} />
          ) : null}
        </RecordRow>
        <RecordRow label={t('overview.questions')}>
          <Text fz="sm">{stats?.questionCount != null ? stats.questionCount : none}</Text>
          {stats?.questionCount != null ? (
            <VerdictChip verdict={questionVerdict(stats.questionCount)} target={t('stats.targets.questions')} />
          ) : null}
        </RecordRow>
        <RecordRow label={t('overview.longestMonologue')}>
          <Text fz="sm">{stats?.longestMonologueMs != null ? clock(stats.longestMonologueMs) : none}</Text>
          {stats?.longestMonologueMs != null ? (
            <VerdictChip verdict={monologueVerdict(stats.longestMonologueMs)} target={t('stats.targets.monologue')} />
          ) : null}
        </RecordRow>
        {counts.total > 0 ? (
          <RecordRow label={t('overview.coachingMoments')}>
            <Text fz="sm">{counts.total}</Text>
            <Text fz="xs" c="dimmed">
              {t('overview.coachingNote', { followed: counts.followed, open: counts.open })}
            </Text>
          </RecordRow>
        ) : null}
        {counts.total > 0 && tipCount > counts.total ? (
          <RecordRow label={t('overview.rawTips')}>
            <Text fz="sm">{tipCount}</Text>
            <Text fz="xs" c="dimmed">
              {t('overview.rawTipsNote', { moments: counts.total })}
            </Text>
          </RecordRow>
        ) : null}
        {chapterCount > 0 ? (
          <RecordRow label={t('overview.chapters')}>
            <Text fz="sm">{chapterCount}</Text>
          </RecordRow>
        ) : null}
        {roster.length > 0 ? (
          <RecordRow label={t('overview.participants')}>
            <Stack gap={2}>
              {roster.map((person) => (
                <Text fz="sm" key={person.speakerId}>
                  {person.name ?? person.email ?? person.speakerId}{' '}
                  <Text span fz="xs" c="dimmed">
                    · {t(`overview.roles.${person.role}`)}
                  </Text>
                </Text>
              ))}
            </Stack>
          </RecordRow>
        ) : null}
      </Box>
    </Section>
  );
});

function Chapters({ chapters, canSeek, onSeek }: { chapters: readonly Chapter[]; canSeek: boolean; onSeek: (ms: number) => void }) {
  const t = useTranslations('liveSession.postCall.chapters');
  return (
    <Section title={t('title')}>
      <Stack gap={2}>
        {chapters.map((chapter, i) => {
          const body = (
            <>
              <Text fz="xs" ff="monospace" fw={700} c="dimmed">
                {String(i + 1).padStart(2, '0')}
              </Text>
              <Text fz="sm" flex={1}>
                {chapter.title}
              </Text>
              <Text fz="xs" ff="monospace" c="dimmed">
                {clock(chapter.startMs)}
              </Text>
            </>
          );
          return canSeek ? (
            <UnstyledButton
              key={`${chapter.startMs}-${i}`}
              className={classes.chapterRow}
              data-seekable
              aria-label={t('playFrom', { time: clock(chapter.startMs), title: chapter.title })}
              onClick={() => onSeek(chapter.startMs)}
              onKeyDown={onActivate(() => onSeek(chapter.startMs))}
            >
              {body}
            </UnstyledButton>
          ) : (
            <Box key={`${chapter.startMs}-${i}`} className={classes.chapterRow}>
              {body}
            </Box>
          );
        })}
      </Stack>
    </Section>
  );
}

export interface OverviewTabProps {
  review: Review | null;
  moments: readonly Moment[];
  tipCount: number;
  chapters: readonly Chapter[];
  gap: Gap | null;
  gapOpen: boolean;
  onHideGap: () => void;
  onReviewMoments: () => void;
  canSeek: boolean;
  onSeek: (ms: number) => void;
}

/**
 * The overview's sections take what does not change while the recording plays or loads, and are memoised: the
 * view redraws when its recording becomes seekable, which only the chapters need to know.
 */
export function OverviewTab({
  review,
  moments,
  tipCount,
  chapters,
  gap,
  gapOpen,
  onHideGap,
  onReviewMoments,
  canSeek,
  onSeek,
}: OverviewTabProps) {
  return (
    <Stack gap="xl" maw={1100}>
      {gap && gapOpen ? <GapCard gap={gap} onHide={onHideGap} onReviewMoments={onReviewMoments} /> : null}
      <Influence review={review} />
      <Highlights review={review} />
      <CallRecord review={review} moments={moments} tipCount={tipCount} chapterCount={chapters.length} />
      {chapters.length > 0 ? <Chapters chapters={chapters} canSeek={canSeek} onSeek={onSeek} /> : null}
    </Stack>
  );
}
