import {
  Alert,
  Badge,
  Box,
  Button,
  Center,
  Checkbox,
  CloseButton,
  Divider,
  Group,
  Loader,
  Modal,
  ScrollArea,
  SimpleGrid,
  Stack,
  Text,
  Textarea,
  TextInput,
} from '@mantine/core';
import { useMediaQuery } from '@mantine/hooks';
import { notifications } from '@mantine/notifications';
import { IconAlertTriangle, IconSearch } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { useLocale, useTranslations } from 'use-intl';
import { MAX_EXTERNAL_RECIPIENTS } from './logic/addresses';
import { isShareRequestError } from './logic/share-error';
import {
  canSend,
  initialShareDialogState,
  matchesSearch,
  MAX_NOTE_LENGTH,
  recipientCount,
  shareDialogReducer,
  shareRequestBody,
  showsInternalWarning,
  teammateKey,
  type ShareDialogAction,
  type ShareDialogState,
  type ShareRecipient,
  type ShareResult,
  type ShareSection,
} from './logic/share-dialog';
import { twoDigits } from './logic/sections';
import { sendSummaryShare, shareOptionsOptions, type SharingContext } from './share-api';
import { DeferredTooltip } from '../components';
import { useHasAccessToken } from '../session';

const CLOSE_AFTER_SENT_MS = 1200;

type Reset = { type: 'reset' };

function reducer(state: ShareDialogState, action: ShareDialogAction | Reset): ShareDialogState {
  return action.type === 'reset' ? initialShareDialogState : shareDialogReducer(state, action);
}

/** "Received the recap on …" as a short month and day in the UI language; a date it cannot read is shown as sent. */
function receivedDate(value: string, locale: string): string {
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return value;
  return new Intl.DateTimeFormat(locale, { month: 'short', day: 'numeric' }).format(date);
}

function SmallCaps({ children, id }: { children: React.ReactNode; id?: string }) {
  return (
    <Text id={id} fz={11} fw={700} c="dimmed" style={{ letterSpacing: 0.8 }}>
      {children}
    </Text>
  );
}

function RecipientCard({
  recipient,
  checked,
  onToggle,
}: {
  recipient: ShareRecipient;
  checked: boolean;
  onToggle: () => void;
}) {
  const t = useTranslations('liveSession.summary.share');
  const locale = useLocale();
  const detail = [recipient.roleTitle, recipient.email].filter(Boolean).join(' · ');
  const history = [
    recipient.wasOnCall ? t('wasOnCall') : null,
    recipient.receivedAt ? t('alreadyReceived', { date: receivedDate(recipient.receivedAt, locale) }) : null,
  ]
    .filter(Boolean)
    .join(' · ');
  return (
    <Checkbox.Card checked={checked} onClick={onToggle} radius="md" p="xs" withBorder>
      <Group wrap="nowrap" align="flex-start" gap="sm">
        <Checkbox.Indicator mt={2} />
        <Box style={{ minWidth: 0 }}>
          <Group gap={6} wrap="nowrap">
            <Text fz="sm" fw={700} truncate>
              {recipient.name || recipient.email}
            </Text>
            {!recipient.userId ? (
              <Badge size="xs" variant="light" color="gray">
                {t('externalAttendeeBadge')}
              </Badge>
            ) : null}
          </Group>
          {detail ? (
            <Text fz="xs" c="dimmed" truncate>
              {detail}
            </Text>
          ) : null}
          {history ? (
            <Text fz="xs" c="dimmed">
              {history}
            </Text>
          ) : null}
        </Box>
      </Group>
    </Checkbox.Card>
  );
}

function SectionCard({ section, checked, onToggle }: { section: ShareSection; checked: boolean; onToggle: () => void }) {
  const t = useTranslations('liveSession.summary.share');
  return (
    <Checkbox.Card checked={checked} onClick={onToggle} radius="md" p="xs" withBorder>
      <Group wrap="nowrap" align="flex-start" gap="sm">
        <Checkbox.Indicator mt={2} />
        <Box style={{ minWidth: 0, flex: 1 }}>
          <Group gap={6} wrap="nowrap">
            <Text fz="sm" fw={600} truncate>
              {section.label}
            </Text>
            {section.itemCount !== null ? (
              <Text fz="xs" c="dimmed" ff="monospace">
                {twoDigits(section.itemCount)}
              </Text>
            ) : null}
            {section.internalOnly ? (
              <DeferredTooltip label={t('internalTooltip')} multiline w={260} withArrow>
                <Badge size="xs" color="yellow" variant="light" tabIndex={0}>
                  {t('internalBadge')}
                </Badge>
              </DeferredTooltip>
            ) : null}
            {section.key.startsWith('custom-') ? (
              <Badge size="xs" color="gray" variant="light">
                {t('customBadge')}
              </Badge>
            ) : null}
          </Group>
          {section.preview ? (
            <Text fz="xs" c="dimmed" truncate>
              {section.preview}
            </Text>
          ) : null}
        </Box>
      </Group>
    </Checkbox.Card>
  );
}

/** The share dialog: pick teammates, attendees and typed addresses, pick sections, add a note, send. */
export function ShareDialog({ opened, onClose, sharing }: { opened: boolean; onClose: () => void; sharing: SharingContext }) {
  const t = useTranslations('liveSession.summary.share');
  const narrow = useMediaQuery('(max-width: 900px)') ?? false;
  const signedIn = useHasAccessToken();
  const query = useQuery(shareOptionsOptions(sharing, opened && signedIn));
  const options = query.data;
  const [state, dispatch] = useReducer(reducer, initialShareDialogState);
  const [sending, setSending] = useState(false);
  const sendingRef = useRef(false);
  const initialised = useRef(false);
  const searchRef = useRef<HTMLInputElement>(null);
  // Each opening of the dialog counts one up, and so does its going away: an answer to a send made in an earlier
  // opening must not mark this one "Sent" or show that one's failure here.
  const opening = useRef(0);

  useEffect(
    () => () => {
      opening.current += 1;
    },
    [],
  );

  // Each opening starts afresh once its options are there.
  useEffect(() => {
    if (!opened) {
      opening.current += 1;
      initialised.current = false;
      dispatch({ type: 'reset' });
      return;
    }
    if (options && !initialised.current) {
      initialised.current = true;
      dispatch({ type: 'optionsArrived', sectionKeys: options.sections.map((s) => s.key) });
      requestAnimationFrame(() => searchRef.current?.focus());
    }
  }, [opened, options]);

  // The sent state closes the dialog by itself a moment later, unless it was closed first.
  useEffect(() => {
    if (!opened || state.sentCount === null) return undefined;
    const timer = setTimeout(onClose, CLOSE_AFTER_SENT_MS);
    return () => clearTimeout(timer);
  }, [opened, state.sentCount, onClose]);

  const locale = useLocale();
  // Addresses and the service's labels go in as they are; numbers read as the language writes them.
  const text = (key: Parameters<typeof t>[0], values: Record<string, string | number> = {}) =>
    t(
      key,
      Object.fromEntries(
        Object.entries(values).map(([name, value]) => [name, typeof value === 'number' ? new Intl.NumberFormat(locale).format(value) : value]),
      ),
    );

  const loaded = !!options && initialised.current;
  const count = recipientCount(state);
  const teammates = (options?.teammates ?? []).filter((r) => matchesSearch(r, state.search));
  const attendees = (options?.externalAttendees ?? []).filter((r) => matchesSearch(r, state.search));
  const allSections = options?.sections ?? [];

  // While a send is out the dialog stays: Escape, a click outside and the close buttons wait for its answer, so a
  // failure is never left in a dialog the seller has already closed.
  const requestClose = useCallback(() => {
    if (!sendingRef.current) onClose();
  }, [onClose]);

  const send = async () => {
    if (!canSend(state, loaded, sending) || !sharing.organizationId || !options) return;
    const mine = opening.current;
    sendingRef.current = true;
    setSending(true);
    let result: ShareResult | null = null;
    try {
      result = await sendSummaryShare(sharing, shareRequestBody(state, sharing.organizationId));
    } catch (error) {
      console.error('[summary] share failed', error);
    }
    sendingRef.current = false;
    setSending(false);
    if (result && result.failed.length === 0) {
      notifications.show({ color: 'teal', message: text('sentStatus', { n: result.sent }) });
    }
    if (opening.current !== mine) {
      // The dialog went away meanwhile (the page was left): say in the page what became of the send.
      if (!result || result.failed.length > 0) {
        notifications.show({
          color: 'red',
          title: t('modalTitle'),
          message: result
            ? text('partialFailureMessage', { emails: result.failed.join(', ') })
            : t('sendErrorMessage'),
          autoClose: false,
        });
      }
      return;
    }
    if (result) dispatch({ type: 'sendSucceeded', result, teammates: options.teammates });
    else dispatch({ type: 'sendFailed' });
  };

  let status: string;
  if (state.sentCount !== null) status = text('sentStatus', { n: state.sentCount });
  else if (count === 0) status = t('noRecipientsStatus');
  else
    status = text('statusLine', {
      n: count,
      noun: count === 1 ? t('recipientSingular') : t('recipientPlural'),
      selected: state.sections.length,
      sectionTotal: allSections.length,
    });
  let errorLine: string | null = null;
  if (state.error?.kind === 'partial') errorLine = text('partialFailureMessage', { emails: state.error.emails.join(', ') });
  else if (state.error?.kind === 'send') errorLine = t('sendErrorMessage');

  let body;
  if (!signedIn || query.isPending) {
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
    const fieldError =
      state.fieldError === 'invalid'
        ? t('externalInvalidEmail')
        : state.fieldError === 'limit'
          ? text('externalLimitReached', { max: MAX_EXTERNAL_RECIPIENTS })
          : null;
    body = (
      <Stack gap="md">
        <Box style={{ display: 'grid', gridTemplateColumns: narrow ? 'minmax(0, 1fr)' : '360px minmax(0, 1fr)', gap: 24 }}>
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
              // The dialog's focus trap picks this field whenever it runs; the effect above covers options that
              // arrive after it ran.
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
          <Stack gap="xs">
            <Group justify="space-between">
              <Group gap={6}>
                <SmallCaps>{t('sectionsLabel')}</SmallCaps>
                <Text fz="xs" ff="monospace" c="dimmed">
                  {twoDigits(state.sections.length)} / {twoDigits(allSections.length)}
                </Text>
              </Group>
              <Group gap={4}>
                <Button
                  variant="subtle"
                  size="compact-xs"
                  onClick={() => dispatch({ type: 'selectSections', keys: allSections.map((s) => s.key) })}
                >
                  {t('selectAll')}
                </Button>
                <Button variant="subtle" size="compact-xs" onClick={() => dispatch({ type: 'selectSections', keys: [] })}>
                  {t('none')}
                </Button>
              </Group>
            </Group>
            <Text fz="xs" c="dimmed">
              {t('sectionsSubcopy')}
            </Text>
            <SimpleGrid cols={narrow ? 1 : 2} spacing={6} verticalSpacing={6} role="group" aria-label={t('sectionsLabel')}>
              {allSections.map((section) => (
                <SectionCard
                  key={section.key}
                  section={section}
                  checked={state.sections.includes(section.key)}
                  onToggle={() => dispatch({ type: 'toggleSection', key: section.key })}
                />
              ))}
            </SimpleGrid>
            <Textarea
              mt="xs"
              label={<SmallCaps>{t('messageLabel')}</SmallCaps>}
              placeholder={t('messagePlaceholder')}
              autosize
              minRows={3}
              maxRows={8}
              maxLength={MAX_NOTE_LENGTH}
              value={state.note}
              onChange={(event) => dispatch({ type: 'noteChanged', text: event.currentTarget.value })}
            />
          </Stack>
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
