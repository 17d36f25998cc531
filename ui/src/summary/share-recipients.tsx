import { Badge, Button, CloseButton, Divider, Group, ScrollArea, Stack, Text, TextInput } from '@mantine/core';
import { IconSearch } from '@tabler/icons-react';
import type { Dispatch, RefObject } from 'react';
import { MAX_EXTERNAL_RECIPIENTS } from './logic/addresses';
import { twoDigits } from './logic/sections';
import { teammateKey, type ShareDialogAction, type ShareDialogState, type ShareRecipient } from './logic/share-dialog';
import { RecipientCard, SmallCaps, useShareText } from './share-cards';

/**
 * The share dialog's left column: search the teammates and attendees the service offers and pick them, and type
 * addresses of others. `teammates` and `attendees` are the ones that match the search.
 */
export function ShareRecipientsPicker({
  state,
  dispatch,
  teammates,
  attendees,
  count,
  searchRef,
}: {
  state: ShareDialogState;
  dispatch: Dispatch<ShareDialogAction>;
  teammates: ShareRecipient[];
  attendees: ShareRecipient[];
  count: number;
  searchRef: RefObject<HTMLInputElement>;
}) {
  const { t, text } = useShareText();
  const fieldError =
    state.fieldError === 'invalid'
      ? t('externalInvalidEmail')
      : state.fieldError === 'limit'
        ? text('externalLimitReached', { max: MAX_EXTERNAL_RECIPIENTS })
        : null;
  return (
    <Stack gap="xs">
      <Group justify="space-between">
        <Group gap={6}>
          <SmallCaps id="share-recipients-label">{t('recipientsLabel')}</SmallCaps>
          <Text fz="xs" ff="monospace" c="dimmed">
            {twoDigits(count)}
          </Text>
        </Group>
        <Button variant="subtle" size="compact-xs" onClick={() => dispatch({ type: 'clearRecipients' })}>
          {t('clear')}
        </Button>
      </Group>
      <TextInput
        ref={searchRef}
        // The dialog's focus trap picks this field whenever it runs; the dialog's own effect covers options
        // that arrive after it ran.
        data-autofocus
        size="sm"
        leftSection={<IconSearch size={14} />}
        placeholder={t('searchPlaceholder')}
        aria-label={t('searchPlaceholder')}
        value={state.search}
        onChange={(event) => dispatch({ type: 'searchChanged', text: event.currentTarget.value })}
      />
      <ScrollArea.Autosize mah={296} type="auto" offsetScrollbars>
        <Stack gap={6} role="group" aria-label={t('recipientListLabel')}>
          {teammates.map((recipient) => {
            const key = teammateKey(recipient);
            return (
              <RecipientCard
                key={`t-${key}`}
                recipient={recipient}
                checked={state.teammates.includes(key)}
                onToggle={() => dispatch({ type: 'toggleTeammate', key })}
              />
            );
          })}
          {attendees.map((recipient) => (
            <RecipientCard
              key={`a-${recipient.email}`}
              recipient={recipient}
              checked={state.attendees.includes(recipient.email)}
              onToggle={() => dispatch({ type: 'toggleAttendee', email: recipient.email })}
            />
          ))}
          {teammates.length + attendees.length === 0 && state.search.trim() !== '' ? (
            <Text fz="xs" c="dimmed" py="xs">
              {t('noMatches')}
            </Text>
          ) : null}
        </Stack>
      </ScrollArea.Autosize>
      <Divider />
      <Group gap={6}>
        <SmallCaps>{t('externalLabel')}</SmallCaps>
        <Text fz="xs" ff="monospace" c="dimmed">
          {twoDigits(state.manual.length)}
        </Text>
      </Group>
      <Group gap={6} align="flex-start" wrap="nowrap">
        <TextInput
          flex={1}
          size="sm"
          placeholder={t('externalPlaceholder')}
          aria-label={t('externalFieldLabel')}
          value={state.field}
          error={fieldError}
          onChange={(event) => dispatch({ type: 'fieldChanged', text: event.currentTarget.value })}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              dispatch({ type: 'addTyped' });
            }
          }}
        />
        <Button variant="default" size="sm" onClick={() => dispatch({ type: 'addTyped' })}>
          {t('addButton')}
        </Button>
      </Group>
      {state.manual.length > 0 ? (
        <Group gap={6}>
          {state.manual.map((email) => (
            // Pill's own remove button is hidden from the keyboard and screen readers, so a badge with a
            // real close button stands in.
            <Badge
              key={email}
              variant="default"
              size="lg"
              radius="xl"
              tt="none"
              fw={500}
              pr={3}
              rightSection={
                <CloseButton
                  size="xs"
                  radius="xl"
                  aria-label={text('removeAddress', { email })}
                  onClick={() => dispatch({ type: 'removeManual', email })}
                />
              }
            >
              {email}
            </Badge>
          ))}
        </Group>
      ) : (
        <Text fz="xs" c="dimmed">
          {t('externalHelp')}
        </Text>
      )}
    </Stack>
  );
}
