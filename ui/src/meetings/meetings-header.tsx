import { ActionIcon, Box, Group, Text, ThemeIcon, Title } from '@mantine/core';
import { IconBroadcast, IconInfoCircle } from '@tabler/icons-react';
import { memo, type ReactNode, useRef, useState } from 'react';
import { useTranslations } from 'use-intl';
import { meetingsPopups } from './popups';

/**
 * A hint, on hover or focus, that no meeting is scheduled ahead. Its popover's code loads after the list is drawn;
 * until then the icon alone, and a hover or focus meanwhile shows the hint when the code arrives.
 */
function NoUpcomingHint() {
  const t = useTranslations('history.noUpcoming');
  const [opened, setOpened] = useState(false);
  const icon = useRef<HTMLButtonElement>(null);
  const kit = meetingsPopups.use('no-upcoming', () => setOpened(true), icon);
  const target = (
    <ActionIcon
      ref={icon}
      variant="subtle"
      color="gray"
      size="sm"
      aria-label={t('label')}
      onMouseEnter={() => setOpened(true)}
      onMouseLeave={() => setOpened(false)}
      onFocus={() => setOpened(true)}
      onBlur={() => setOpened(false)}
    >
      <IconInfoCircle size={16} stroke={1.7} />
    </ActionIcon>
  );
  if (!kit) return target;
  const { Popover } = kit;
  return (
    <Popover opened={opened} onChange={setOpened} width={300} position="bottom-start" withArrow shadow="md">
      <Popover.Target>{target}</Popover.Target>
      <Popover.Dropdown style={{ pointerEvents: 'none' }}>
        <Text fz="sm" fw={600} mb={4}>
          {t('title')}
        </Text>
        <Text fz="xs" c="dimmed" lh={1.5}>
          {t('subtext')}
        </Text>
      </Popover.Dropdown>
    </Popover>
  );
}

/**
 * The list's heading: its title with the number of meetings once loaded, a hint when none is scheduled ahead, the
 * subtitle, and the filters beside them.
 */
export const MeetingsHeader = memo(function MeetingsHeader({
  count,
  showScheduleHint,
  filters,
}: {
  /** null until the list has loaded. */
  count: number | null;
  showScheduleHint: boolean;
  filters: ReactNode;
}) {
  const t = useTranslations('history');
  return (
    <Group justify="space-between" align="flex-end" gap="md" wrap="wrap">
      <Box miw={0}>
        <Group gap="sm" wrap="nowrap" align="center">
          <ThemeIcon color="teal" variant="light" radius="md" size={32}>
            <IconBroadcast size={18} stroke={1.8} aria-hidden />
          </ThemeIcon>
          <Title order={1} fz={24}>
            {t('title')}
          </Title>
          {count !== null ? (
            <Text fz="sm" c="dimmed">
              {t('totalCount', { count })}
            </Text>
          ) : null}
          {showScheduleHint ? <NoUpcomingHint /> : null}
        </Group>
        <Text fz="sm" c="dimmed" mt={4}>
          {t('subtitle')}
        </Text>
      </Box>
      {filters}
    </Group>
  );
});
