import { Stack } from '@mantine/core';
import type { CoachingTurn } from '../logic/types';
import { PENDING_ANSWER } from './logic/ask-turns';
import { MessageView } from './message-view';

/** One question and its answer; an answer still being written shows the typing indicator and no time. */
export function QuestionTurn({ turn }: { turn: CoachingTurn }) {
  const pending = turn.hint === PENDING_ANSWER;
  return (
    <Stack gap={6}>
      {turn.message ? <MessageView role="user" content={turn.message} createdAt={turn.createdAt} /> : null}
      <MessageView
        role="assistant"
        content={pending ? '' : turn.hint}
        streaming={pending}
        createdAt={pending ? null : turn.createdAt}
      />
    </Stack>
  );
}
