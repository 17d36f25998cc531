import type { CoachingTurn } from './types';

/** The hint of a question turn whose answer is still to come. */
export const PENDING_ANSWER = '...';

/** A question in flight, shown at once with an answer still to come. */
export function localQuestionTurn(message: string, nowMs: number): CoachingTurn {
  return {
    id: `local_${nowMs}`,
    hint: PENDING_ANSWER,
    source: 'ask',
    message,
    createdAt: new Date(nowMs).toISOString(),
  };
}

/**
 * The local turn once its request has answered: it takes the answer's identity ("ask-<askId>", the id the
 * stream gives the same answer) so the two are recognised as one, and its text, or the surface's words for "no
 * answer".
 */
export function answeredTurn(local: CoachingTurn, response: { askId?: unknown; hint?: unknown } | null | undefined, noAnswer: string): CoachingTurn {
  const askId = response?.askId == null ? undefined : String(response.askId);
  const hint = typeof response?.hint === 'string' && response.hint !== '' ? response.hint : noAnswer;
  return { ...local, id: askId !== undefined ? `ask-${askId}` : local.id, hint, askId: askId ?? local.askId };
}

/** The local turn once its request has failed: the question stays, without an answer, to be sent again. */
export function failedTurn(local: CoachingTurn): CoachingTurn {
  return { ...local, hint: '', sendFailed: true };
}

function createdMs(turn: CoachingTurn): number {
  const ms = turn.createdAt ? Date.parse(turn.createdAt) : NaN;
  return Number.isFinite(ms) ? ms : 0;
}

/**
 * The thread of questions: the answers the coach has given (stream and history, already merged by id) plus the
 * local turns none of them has yet, oldest first. A local turn is dropped as soon as a turn with its id exists
 * elsewhere, so an answer is never shown twice once its request has answered.
 */
export function questionThread(localTurns: readonly CoachingTurn[], coachingTurns: readonly CoachingTurn[]): CoachingTurn[] {
  const asked = coachingTurns.filter((t) => t.source === 'ask');
  const known = new Set(coachingTurns.map((t) => t.id));
  const pending = localTurns.filter((t) => !known.has(t.id));
  return [...asked, ...pending]
    .map((turn, order) => ({ turn, order, at: createdMs(turn) }))
    .sort((a, b) => a.at - b.at || a.order - b.order)
    .map((x) => x.turn);
}

