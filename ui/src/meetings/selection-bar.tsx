import { Button, Group, Paper, Text } from '@mantine/core';
import { IconTrash } from '@tabler/icons-react';
import { useTranslations } from 'use-intl';

/** Above the list while past meetings are selected: how many, a way to clear the choice, and the delete action. */
export function SelectionBar({ count, onClear, onDelete }: { count: number; onClear: () => void; onDelete: () => void }) {
  const t = useTranslations('history');
  return (
    <Paper withBorder radius="md" px="md" py={8}>
      <Group justify="space-between" gap="sm">
        <Text fz="sm" fw={500}>
          {t('delete.selected', { count })}
        </Text>
        <Group gap="xs">
          <Button size="xs" variant="subtle" color="gray" onClick={onClear}>
            {t('delete.clear')}
          </Button>
          <Button
            size="xs"
            color="red"
            leftSection={<IconTrash size={14} stroke={1.8} aria-hidden />}
            onClick={onDelete}
          >
            {t('delete.action')}
          </Button>
        </Group>
      </Group>
    </Paper>
  );
}
