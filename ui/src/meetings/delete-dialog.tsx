import { Button, Group, Modal, Stack, Text } from '@mantine/core';
import { useEffect, useState } from 'react';
import { useTranslations } from 'use-intl';

/**
 * Asks before meetings are deleted for good; it cannot be dismissed while the request runs. Its code loads when it is
 * first asked for, so it may mount already open: it then opens one render later, because the modal notes the element
 * to give focus back to only when it goes from closed to open.
 */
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
  const [mounted, setMounted] = useState(false);
  useEffect(() => setMounted(true), []);
  return (
    <Modal
      opened={opened && mounted}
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
