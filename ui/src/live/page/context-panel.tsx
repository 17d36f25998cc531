import { Badge, Box, Button, Group, Paper, SimpleGrid, Stack, Text, UnstyledButton } from '@mantine/core';
import { IconChevronDown, IconListDetails } from '@tabler/icons-react';
import { useTranslations } from 'use-intl';
import type { Buyer } from '../logic/types';
import classes from './live-page.module.css';
import { DeferredTooltip } from '../../components';

function isBlank(value: string | null): boolean {
  return value === null || value.trim() === '';
}

/** How many of the call type and the methodology are still empty (0 to 2). */
export function unsetCount(callType: string | null, methodology: string | null): number {
  return Number(isBlank(callType)) + Number(isBlank(methodology));
}

export function scoreColor(score: number): string {
  return score >= 70 ? 'teal' : score >= 40 ? 'yellow' : 'red';
}

/** The top bar's switch for the context panel. */
export function ContextChip({
  open,
  onToggle,
  callType,
  methodology,
}: {
  open: boolean;
  onToggle: () => void;
  callType: string | null;
  methodology: string | null;
}) {
  const t = useTranslations('liveSession.context');
  const unset = unsetCount(callType, methodology);
  return (
    <UnstyledButton
      onClick={onToggle}
      aria-label={t('toggleAria')}
      aria-expanded={open}
      px={8}
      py={4}
      style={{ borderRadius: 6, border: '1px solid var(--mantine-color-default-border)' }}
    >
      <Group gap={6} wrap="nowrap">
        <IconListDetails size={14} stroke={1.6} />
        <Text fz="label" className={`${classes.largeOnly} ${classes.chipLabel}`} data-context-chip-label>
          {t('title')}
        </Text>
        {unset > 0 ? (
          <Badge size="xs" color="yellow" variant="light" className={classes.warn}>
            {t('unsetBadge', { count: unset })}
          </Badge>
        ) : null}
        <IconChevronDown
          size={14}
          style={{ transform: open ? 'rotate(180deg)' : undefined, transition: 'transform 150ms ease' }}
        />
      </Group>
    </UnstyledButton>
  );
}

function Field({ label, value }: { label: string; value: string | null }) {
  const t = useTranslations('liveSession.context');
  return (
    <Box>
      <Text fz="micro" fw={600} tt="uppercase" c="dimmed" lts={0.6}>
        {label}
      </Text>
      {isBlank(value) ? (
        <Text fz="sm" className={classes.warn}>
          {t('notSet')}
        </Text>
      ) : (
        <Text fz="sm">{value}</Text>
      )}
    </Box>
  );
}

/** The meeting's coaching context, laid over the top of the live tab. */
export function ContextPanel({
  callType,
  methodology,
  buyers,
  onHide,
}: {
  callType: string | null;
  methodology: string | null;
  buyers: Buyer[];
  onHide: () => void;
}) {
  const t = useTranslations('liveSession.context');
  return (
    <Paper className={classes.contextPanel} radius={0} p="md" role="region" aria-label={t('title')}>
      <Stack gap="md" maw={1200} mx="auto">
        <SimpleGrid cols={{ base: 1, sm: 3 }} spacing="md">
          <Field label={t('callTypeLabel')} value={callType} />
          <Field label={t('methodologyLabel')} value={methodology} />
          <Box>
            <Text fz="micro" fw={600} tt="uppercase" c="dimmed" lts={0.6}>
              {t('postCallLabel')}
            </Text>
            <Text fz="sm" c="dimmed">
              {t('postCallDescription')}
            </Text>
          </Box>
        </SimpleGrid>
        {buyers.length > 0 ? (
          <Box>
            <Text fz="micro" fw={600} tt="uppercase" c="dimmed" lts={0.6} mb={6}>
              {t('buyersLabel')}
            </Text>
            <Group gap="xs" role="list" aria-label={t('buyersLabel')}>
              {buyers.map((buyer, i) => (
                <Paper key={`${buyer.name}-${i}`} withBorder radius="xl" px="sm" py={4} role="listitem">
                  <Group gap={6} wrap="nowrap">
                    <Text fz="sm" fw={600}>
                      {buyer.name}
                    </Text>
                    {buyer.jobTitle ? (
                      <Text fz="label" c="dimmed">
                        {buyer.jobTitle}
                      </Text>
                    ) : null}
                    {typeof buyer.compatibilityScore === 'number' ? (
                      <DeferredTooltip
                        label={
                          buyer.compatibilityLevel
                            ? t('compatibility', { score: buyer.compatibilityScore, level: buyer.compatibilityLevel })
                            : t('compatibilityNoLevel', { score: buyer.compatibilityScore })
                        }
                      >
                        <Badge size="sm" color={scoreColor(buyer.compatibilityScore)} variant="light" tabIndex={0}>
                          {buyer.compatibilityScore}
                        </Badge>
                      </DeferredTooltip>
                    ) : null}
                  </Group>
                </Paper>
              ))}
            </Group>
          </Box>
        ) : null}
        <Group justify="flex-end">
          <Button size="compact-sm" variant="default" onClick={onHide}>
            {t('hide')}
          </Button>
        </Group>
      </Stack>
    </Paper>
  );
}
