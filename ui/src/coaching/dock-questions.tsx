import { Box, Button, Group } from '@mantine/core';
import { IconChevronDown, IconChevronUp } from '@tabler/icons-react';
import { Suspense } from 'react';
import { useTranslations } from 'use-intl';
import { preloadedPart } from '../components';
import type { QuestionThreadProps } from './question-thread';

export const SUGGESTION_KEYS = ['objection', 'askNext', 'close', 'reframe'] as const;

const threadPart = preloadedPart(() => import('./question-thread').then((m) => m.QuestionThread));

/**
 * The questions and answers of this call. The thread is closed when the page opens, so its code (with the toolkit's
 * scroll area) loads once the dock has been drawn, and the thread is drawn at once when a first question opens it
 * (only one opened before then waits for the code).
 */
export function QuestionThread(props: QuestionThreadProps) {
  const Thread = threadPart.use(props.open);
  if (!props.open) return null;
  return (
    <Suspense fallback={null}>
      <Thread {...props} />
    </Suspense>
  );
}

/** Opens and closes the thread. */
export function ThreadToggle({ open, onToggle }: { open: boolean; onToggle: () => void }) {
  const t = useTranslations('liveSession.dock');
  return (
    <Button
      variant="subtle"
      size="compact-xs"
      color="gray"
      aria-expanded={open}
      rightSection={open ? <IconChevronDown size={14} /> : <IconChevronUp size={14} />}
      onClick={onToggle}
    >
      {open ? t('hideThread') : t('thread')}
    </Button>
  );
}

/** Ready-made questions; one puts its text into the box (it does not send). */
export function SuggestedQuestions({ onPick }: { onPick: (text: string) => void }) {
  const t = useTranslations('liveSession.ask');
  return (
    <Box role="group" aria-label={t('suggestionsLabel')}>
      <Group gap={6}>
        {SUGGESTION_KEYS.map((key) => (
          <Button
            key={key}
            size="compact-xs"
            radius="xl"
            variant="default"
            fw={500}
            onClick={() => onPick(t(`chips.${key}.message`))}
          >
            {t(`chips.${key}.label`)}
          </Button>
        ))}
      </Group>
    </Box>
  );
}
