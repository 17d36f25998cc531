import { Box, Button, Group, ScrollArea, Stack } from '@mantine/core';
import { IconChevronDown, IconChevronUp } from '@tabler/icons-react';
import { useEffect, useRef } from 'react';
import { useTranslations } from 'use-intl';
import type { CoachingTurn } from './logic/types';
import { QuestionTurn } from './question-turn';

export const SUGGESTION_KEYS = ['objection', 'askNext', 'close', 'reframe'] as const;

/** The questions and answers of this call, oldest first; follows its end as it grows. */
export function QuestionThread({
  turns,
  open,
  onRetry,
  retryHeld,
}: {
  turns: CoachingTurn[];
  open: boolean;
  onRetry: (turn: CoachingTurn) => void;
  retryHeld: boolean;
}) {
  const t = useTranslations('liveSession.dock');
  const viewport = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const v = viewport.current;
    if (open && v) v.scrollTo({ top: v.scrollHeight, behavior: 'smooth' });
  }, [open, turns.length]);
  if (!open) return null;
  return (
    <ScrollArea.Autosize
      mah="min(340px, 34vh)"
      type="auto"
      viewportRef={viewport}
      aria-label={t('thread')}
      role="region"
      tabIndex={0}
    >
      <Stack gap="md" pb="xs" pr="xs">
        {turns.map((turn) => (
          <QuestionTurn key={turn.id} turn={turn} onRetry={onRetry} retryHeld={retryHeld} />
        ))}
      </Stack>
    </ScrollArea.Autosize>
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
