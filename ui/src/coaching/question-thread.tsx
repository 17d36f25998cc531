import { ScrollArea, Stack } from '@mantine/core';
import { useEffect, useRef } from 'react';
import { useTranslations } from 'use-intl';
import type { CoachingTurn } from './logic/types';
import { QuestionTurn } from './question-turn';

export interface QuestionThreadProps {
  turns: CoachingTurn[];
  open: boolean;
  onRetry: (turn: CoachingTurn) => void;
  retryHeld: boolean;
}

/** The questions and answers of this call, oldest first; follows its end as it grows. */
export function QuestionThread({ turns, open, onRetry, retryHeld }: QuestionThreadProps) {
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

