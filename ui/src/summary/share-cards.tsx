import { Badge, Box, Checkbox, Group, Text } from '@mantine/core';
import type { ReactNode } from 'react';
import { useLocale, useTranslations } from 'use-intl';
import { DeferredTooltip } from '../components';
import { twoDigits } from './logic/sections';
import type { ShareRecipient, ShareSection } from './logic/share-dialog';

/** The share dialog's translator, and `text`: the same with numbers written as the UI language writes them. */
export function useShareText() {
  const t = useTranslations('liveSession.summary.share');
  const locale = useLocale();
  // Addresses and the service's labels go in as they are; numbers read as the language writes them.
  const text = (key: Parameters<typeof t>[0], values: Record<string, string | number> = {}) =>
    t(
      key,
      Object.fromEntries(
        Object.entries(values).map(([name, value]) => [name, typeof value === 'number' ? new Intl.NumberFormat(locale).format(value) : value]),
      ),
    );
  return { t, text };
}

/** "Received the recap on …" as a short month and day in the UI language; a date it cannot read is shown as sent. */
function receivedDate(value: string, locale: string): string {
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return value;
  return new Intl.DateTimeFormat(locale, { month: 'short', day: 'numeric' }).format(date);
}

/** A column's small heading. */
export function SmallCaps({ children, id }: { children: ReactNode; id?: string }) {
  return (
    <Text id={id} fz={11} fw={700} c="dimmed" style={{ letterSpacing: 0.8 }}>
      {children}
    </Text>
  );
}

/** One teammate or attendee to pick: name, role and address, and whether they were on the call or had the recap. */
export function RecipientCard({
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

/** One section of the summary to include, with its count and whether it is for the team only. */
export function SectionCard({ section, checked, onToggle }: { section: ShareSection; checked: boolean; onToggle: () => void }) {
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
