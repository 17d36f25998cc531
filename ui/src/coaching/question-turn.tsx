import { Anchor, Stack, Text } from '@mantine/core';
import { useTranslations } from 'use-intl';
import type { CoachingTurn } from './logic/types';
import { PENDING_ANSWER } from './logic/ask-turns';
import { MessageView } from './message-view';

export interface QuestionTurnProps {
  turn: CoachingTurn;
  /** Sends a question that failed again; held while another question is being sent. */
  onRetry?: (turn: CoachingTurn) => void;
  retryHeld?: boolean;
}

/** One question and its answer; an answer still being written shows the typing indicator and no time. */
export function QuestionTurn({ turn, onRetry, retryHeld = false }: QuestionTurnProps) {
  const t = useTranslations('liveSession.ask');
  const pending = turn.hint === PENDING_ANSWER;
  return (
    <Stack gap={6}>
      {turn.message ? <MessageView role="user" content={turn.message} createdAt={turn.createdAt} /> : null}
      {turn.sendFailed ? (
        <Text fz="xs" c="red" ta="right" role="alert" data-send-failed>
          {t.rich('sendFailed', {
            retry: (chunks) => (
              <Anchor
                component="button"
                type="button"
                fz="xs"
                fw={600}
                disabled={retryHeld || !onRetry}
                onClick={() => onRetry?.(turn)}
              >
                {chunks}
              </Anchor>
            ),
          })}
        </Text>
      ) : (
        <MessageView
          role="assistant"
          content={pending ? '' : turn.hint}
          streaming={pending}
          createdAt={pending ? null : turn.createdAt}
        />
      )}
    </Stack>
  );
}
