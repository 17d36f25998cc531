import { Badge, Box, Button, Group, Paper, SimpleGrid, Stack, Text } from '@mantine/core';
import { useTranslations } from 'use-intl';
import type { Buyer } from '../logic/types';
import classes from './live-page.module.css';
import { DeferredTooltip } from '../../components';
import { isBlank, scoreColor } from './context-panel';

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
