import { Button, Group, Modal, Stack, Text } from '@mantine/core';
import { useTranslations } from 'use-intl';

/** Asks before meetings are deleted for good; it cannot be dismissed while the request runs. */
export function DeleteDialog({
  opened,
  count,
  pending,
  onCancel,
  onConfirm,
}: {
  opened: boolean;
  count: number;
  pending: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const t = useTranslations('history.delete');
  return (
    <Modal
      opened={opened}
      onClose={() => {
        if (!pending) onCancel();
      }}
      centered
      title={
        <Text fw={600} fz="lg">
          {t('modalTitle')}
        </Text>
      }
      closeOnClickOutside={!pending}
      closeOnEscape={!pending}
      withCloseButton={false}
    >
      <Stack gap="sm">
        <Text fz="sm">{t('modalBody', { count })}</Text>
        <Text fz="sm" c="red">
          {t('modalWarning')}
        </Text>
        <Group justify="flex-end" mt="sm">
          <Button variant="default" onClick={onCancel} disabled={pending}>
            {t('cancel')}
          </Button>
          <Button color="red" onClick={onConfirm} loading={pending}>
            {t('confirm')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
