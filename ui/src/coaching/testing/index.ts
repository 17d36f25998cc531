import type { CoachingTurn } from '../logic/types';

/** A question asked at `at` as the stream or the history delivers it, with its answer. */
export function askedTurn(askId: string, at: number, hint = `answer ${askId}`): CoachingTurn {
  return {
    id: `ask-${askId}`,
    askId,
    hint,
    source: 'ask',
    message: `question ${askId}`,
    createdAt: new Date(at).toISOString(),
  };
}
