import { Button, Group, SimpleGrid, Stack, Text, Textarea } from '@mantine/core';
import type { Dispatch } from 'react';
import { twoDigits } from './logic/sections';
import { MAX_NOTE_LENGTH, type ShareDialogAction, type ShareDialogState, type ShareSection } from './logic/share-dialog';
import { SectionCard, SmallCaps, useShareText } from './share-cards';

/** The share dialog's right column: which sections of the summary go out, and the note that goes with them. */
export function ShareSectionsPicker({
  state,
  dispatch,
  sections,
  narrow,
}: {
  state: ShareDialogState;
  dispatch: Dispatch<ShareDialogAction>;
  sections: ShareSection[];
  narrow: boolean;
}) {
  const { t } = useShareText();
  return (
    <Stack gap="xs">
      <Group justify="space-between">
        <Group gap={6}>
          <SmallCaps>{t('sectionsLabel')}</SmallCaps>
          <Text fz="xs" ff="monospace" c="dimmed">
            {twoDigits(state.sections.length)} / {twoDigits(sections.length)}
          </Text>
        </Group>
        <Group gap={4}>
          <Button
            variant="subtle"
            size="compact-xs"
            onClick={() => dispatch({ type: 'selectSections', keys: sections.map((s) => s.key) })}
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
        {sections.map((section) => (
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
  );
}
