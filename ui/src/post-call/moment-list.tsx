import { Avatar, Badge, Box, Button, Collapse, Group, Paper, Stack, Text, Title, UnstyledButton } from '@mantine/core';
import { IconPlayerPlayFilled } from '@tabler/icons-react';
import { memo } from 'react';
import { useTranslations } from 'use-intl';
import { OUTCOME_COLOR, type Player } from '../recording';
import type { Moment, MomentKind } from './logic/moments';
import { clock, twoDigits } from './logic/time';
import classes from './post-call.module.css';
import { useNearMoments } from './rail';
import { CopyMomentLink } from './copy-moment-link';

const OUTCOME_KEY = { followed: 'followed', partial: 'partial', not_followed: 'notFollowed' } as const;
const OUTCOME_BADGE = { followed: 'teal', partial: 'gray', not_followed: 'red' } as const;

function MomentBadge({ moment }: { moment: Moment }) {
  const t = useTranslations('liveSession.postCall');
  if (moment.kind === 'coaching') {
    return (
      <Badge size="sm" variant="light" color={OUTCOME_BADGE[moment.outcome]} style={{ flex: 'none' }}>
        {t(`tipStatus.${OUTCOME_KEY[moment.outcome]}`)}
      </Badge>
    );
  }
  const label =
    moment.kind === 'objection'
      ? t('moments.objection')
      : moment.insight.type
        ? t(`moments.insightTypes.${moment.insight.type}`)
        : null;
  return label ? (
    <Badge size="sm" variant="light" color="violet" style={{ flex: 'none' }}>
      {label}
    </Badge>
  ) : null;
}

function MomentDetail({ moment, canSeek, onSeek }: { moment: Moment; canSeek: boolean; onSeek: (ms: number) => void }) {
  const t = useTranslations('liveSession.postCall.moments');
  return (
    <Stack gap="sm" px="md" pb="md">
      {moment.kind === 'coaching'
        ? moment.hints.map((hint, i) => (
            <Stack key={i} gap={6}>
              {hint.sellerMessage ? (
                <Group gap={8} wrap="nowrap" align="flex-start">
                  <Avatar size={26} radius="xl" color="teal">
                    {(hint.sellerName?.trim()[0] ?? 'R').toUpperCase()}
                  </Avatar>
                  <Box>
                    <Text fz="xs" fw={600}>
                      {hint.sellerName ?? t('rep')}
                    </Text>
                    <Text fz="sm">{hint.sellerMessage}</Text>
                  </Box>
                </Group>
              ) : null}
              <Paper withBorder radius="sm" p="sm">
                <Text fz="xs" fw={700} tt="uppercase" c="teal.8" style={{ letterSpacing: 0.6 }}>
                  {t('tipLabel')}
                </Text>
                <Text fz="sm" mt={2}>
                  {hint.text}
                </Text>
                {hint.buyerMessage ? (
                  <Text fz="sm" fs="italic" c="dimmed" mt={4}>
                    {hint.buyerMessage}
                  </Text>
                ) : null}
              </Paper>
            </Stack>
          ))
        : null}
      {moment.kind === 'objection' && moment.objection.title && moment.objection.title !== moment.headline ? (
        <Text fz="sm" fw={600}>
          {moment.objection.title}
        </Text>
      ) : null}
      {moment.atMs !== undefined ? (
        <Group gap="xs">
          {canSeek ? (
            <Button
              size="xs"
              variant="light"
              w="fit-content"
              leftSection={<IconPlayerPlayFilled size={12} />}
              onClick={() => onSeek(moment.atMs ?? 0)}
            >
              {t('playFrom', { timestamp: clock(moment.atMs) })}
            </Button>
          ) : null}
          <CopyMomentLink atMs={moment.atMs} />
        </Group>
      ) : null}
    </Stack>
  );
}

const MomentEntry = memo(function MomentEntry({
  moment,
  open,
  near,
  canSeek,
  onToggle,
  onSeek,
}: {
  moment: Moment;
  open: boolean;
  near: boolean;
  canSeek: boolean;
  onToggle: (moment: Moment) => void;
  onSeek: (ms: number) => void;
}) {
  const t = useTranslations('liveSession.postCall.moments');
  const accent = moment.kind === 'coaching' && moment.outcome !== 'partial' ? OUTCOME_COLOR[moment.outcome] : null;
  const time = moment.atMs !== undefined ? clock(moment.atMs) : null;
  return (
    <Box
      className={classes.entry}
      data-near={near || undefined}
      data-moment-entry={moment.id}
      style={accent ? { borderLeft: `3px solid ${accent}` } : undefined}
    >
      <Box className={classes.entryLine}>
        {time !== null && canSeek ? (
          <Button
            size="compact-xs"
            variant="subtle"
            ff="monospace"
            aria-label={t('seekTo', { timestamp: time })}
            onClick={() => onSeek(moment.atMs ?? 0)}
          >
            {time}
          </Button>
        ) : (
          <Text fz="xs" ff="monospace" c="dimmed" w={44}>
            {time ?? '—'}
          </Text>
        )}
        <UnstyledButton className={classes.entryBody} aria-expanded={open} onClick={() => onToggle(moment)}>
          <MomentBadge moment={moment} />
          {moment.kind === 'coaching' && moment.hints.length > 1 ? (
            <Text fz="xs" c="dimmed" style={{ flex: 'none' }}>
              {t('tipCount', { count: moment.hints.length })}
            </Text>
          ) : null}
          {moment.kind === 'buyer' && moment.speakerName ? (
            <Text fz="xs" fw={600} style={{ flex: 'none' }}>
              {moment.speakerName}
            </Text>
          ) : null}
          <Text fz="sm" truncate={open ? undefined : 'end'} style={{ minWidth: 0 }}>
            {moment.headline}
          </Text>
        </UnstyledButton>
      </Box>
      <Collapse in={open} transitionDuration={150}>
        {open ? <MomentDetail moment={moment} canSeek={canSeek} onSeek={onSeek} /> : null}
      </Collapse>
    </Box>
  );
});

export function MomentList({
  kind,
  moments,
  selectedId,
  player,
  canSeek,
  onToggle,
}: {
  kind: MomentKind;
  moments: readonly Moment[];
  selectedId: string | null;
  player: Player;
  canSeek: boolean;
  onToggle: (moment: Moment) => void;
}) {
  const t = useTranslations('liveSession.postCall.moments');
  const near = useNearMoments(moments, player);
  return (
    <Stack gap="sm" maw={1100}>
      <Group gap="xs">
        <Title order={3} fz="md" fw={600}>
          {t(`titles.${kind}`)}
        </Title>
        <Text fz="sm" c="dimmed" ff="monospace">
          {twoDigits(moments.length)}
        </Text>
      </Group>
      {moments.length === 0 ? (
        <Text fz="sm" c="dimmed">
          {t('empty')}
        </Text>
      ) : (
        moments.map((moment) => (
          <MomentEntry
            key={moment.id}
            moment={moment}
            open={moment.id === selectedId}
            near={near.has(moment.id)}
            canSeek={canSeek}
            onToggle={onToggle}
            onSeek={player.seek}
          />
        ))
      )}
    </Stack>
  );
}

