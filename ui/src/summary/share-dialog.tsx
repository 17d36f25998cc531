import { Alert, Badge, Box, Button, Center, CloseButton, Group, Loader, Modal, Stack, Text } from '@mantine/core';
import { useMediaQuery } from '@mantine/hooks';
import { IconAlertTriangle } from '@tabler/icons-react';
import { canSend, showsInternalWarning } from './logic/share-dialog';
import { isShareRequestError } from './logic/share-error';
import type { SharingContext } from './share-api';
import { useShareText } from './share-cards';
import { ShareRecipientsPicker } from './share-recipients';
import { ShareSectionsPicker } from './share-sections';
import { useShareDialog } from './use-share-dialog';

/** The share dialog: pick teammates, attendees and typed addresses, pick sections, add a note, send. */
export function ShareDialog({ opened, onClose, sharing }: { opened: boolean; onClose: () => void; sharing: SharingContext }) {
  const { t, text } = useShareText();
  const narrow = useMediaQuery('(max-width: 900px)') ?? false;
  const dialog = useShareDialog({ opened, onClose, sharing });
  const { query, options, state, dispatch, sending, loaded, requestClose, send, status, errorLine } = dialog;

  let body;
  if (!dialog.signedIn || query.isPending) {
    body = (
      <Center py={60}>
        <Loader size="sm" aria-label={t('loading')} />
      </Center>
    );
  } else if (query.isError) {
    body = (
      <Text c="red" fz="sm" py="xl" ta="center" role="alert">
        {isShareRequestError(query.error) && query.error.status === 404 ? t('loadErrorNoAccess') : t('loadErrorGeneric')}
      </Text>
    );
  } else {
    body = (
      <Stack gap="md">
        <Box style={{ display: 'grid', gridTemplateColumns: narrow ? 'minmax(0, 1fr)' : '360px minmax(0, 1fr)', gap: 24 }}>
          <ShareRecipientsPicker
            state={state}
            dispatch={dispatch}
            teammates={dialog.teammates}
            attendees={dialog.attendees}
            count={dialog.count}
            searchRef={dialog.searchRef}
          />
          <ShareSectionsPicker state={state} dispatch={dispatch} sections={dialog.allSections} narrow={narrow} />
        </Box>
        {options && showsInternalWarning(state, options.sections) ? (
          <Alert color="orange" variant="light" icon={<IconAlertTriangle size={16} />} py={8}>
            {t('internalWarning')}
          </Alert>
        ) : null}
      </Stack>
    );
  }

  return (
    <Modal.Root
      opened={opened}
      onClose={requestClose}
      closeOnEscape={!sending}
      closeOnClickOutside={!sending}
      size={1080}
      centered
    >
      <Modal.Overlay />
      <Modal.Content>
        <Modal.Header style={{ alignItems: 'flex-start' }}>
          <Box style={{ minWidth: 0 }}>
            <Group gap="xs">
              <Modal.Title fw={700} fz="lg">
                {t('modalTitle')}
              </Modal.Title>
              <Badge size="sm" variant="light" radius="xl">
                {t('viaEmailPill')}
              </Badge>
            </Group>
            {options ? (
              <Text fz="sm" c="dimmed" mt={4}>
                <Text span fw={700} c="var(--mantine-color-text)">
                  {options.meeting.title}
                </Text>
                {options.meeting.endedAtLabel ? ` · ${text('endedAtTemplate', { value: options.meeting.endedAtLabel })}` : ''}
                {` — ${t('sublineSuffix')}`}
              </Text>
            ) : null}
          </Box>
          <CloseButton aria-label={t('cancel')} onClick={requestClose} disabled={sending} />
        </Modal.Header>
        <Modal.Body>
          {body}
          <Group justify="space-between" mt="lg" wrap="nowrap" align="center">
            {errorLine ? (
              <Text fz="sm" c="red" role="alert">
                {errorLine}
              </Text>
            ) : (
              <Text fz="sm" c="dimmed" role="status">
                {status}
              </Text>
            )}
            <Group gap="xs" wrap="nowrap">
              <Button variant="default" onClick={requestClose} disabled={sending}>
                {t('cancel')}
              </Button>
              <Button
                color={state.sentCount !== null ? 'teal' : undefined}
                loading={sending}
                disabled={!canSend(state, loaded, sending)}
                onClick={() => void send()}
              >
                {state.sentCount !== null ? t('sent') : t('send')}
              </Button>
            </Group>
          </Group>
        </Modal.Body>
      </Modal.Content>
    </Modal.Root>
  );
}
