import { useCallback, useEffect, useRef, useState } from 'react';
import { askCoach } from '../api';
import type { CoachingTurn } from './logic/types';
import { answeredTurn, failedTurn, localQuestionTurn } from './logic/ask-turns';

export interface AskWithPlaceholder {
  /** Newest first. */
  localTurns: CoachingTurn[];
  sending: boolean;
  /** Ask the coach; resolves once the request has finished either way. */
  ask: (question: string) => Promise<void>;
  /** Send a failed question again, in place of its failed turn. */
  retry: (turn: CoachingTurn) => Promise<void>;
}

export interface AskWithPlaceholderOptions {
  calendarEventId: string;
  organizationId: string | null;
  /** What the surface shows when the coach gives no answer. */
  noAnswerText: string;
  /** The ask request; the service's by default. */
  send?: typeof askCoach;
}

/**
 * Questions to the coach shown at once as a turn with an answer still to come, which the response then fills in.
 * A failed request keeps the question as a turn marked unsent: mid-call the seller has no time to type it again.
 * Used by the live dock and the post-call tab.
 */
export function useAskWithPlaceholder({
  calendarEventId,
  organizationId,
  noAnswerText,
  send = askCoach,
}: AskWithPlaceholderOptions): AskWithPlaceholder {
  const [localTurns, setLocalTurns] = useState<CoachingTurn[]>([]);
  const [sending, setSending] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const noAnswer = useRef(noAnswerText);
  noAnswer.current = noAnswerText;

  const ask = useCallback(
    async (question: string) => {
      const message = question.trim();
      if (!message || !organizationId) return;
      const local = localQuestionTurn(message, Date.now());
      setSending(true);
      setLocalTurns((turns) => [local, ...turns]);
      try {
        const response = await send(calendarEventId, organizationId, message);
        if (!mounted.current) return;
        setLocalTurns((turns) => turns.map((t) => (t.id === local.id ? answeredTurn(local, response, noAnswer.current) : t)));
      } catch (error) {
        console.warn('[ask] question failed', error instanceof Error ? error.message : error);
        if (!mounted.current) return;
        setLocalTurns((turns) => turns.map((t) => (t.id === local.id ? failedTurn(local) : t)));
      } finally {
        if (mounted.current) setSending(false);
      }
    },
    [calendarEventId, organizationId, send],
  );

  const retry = useCallback(
    (turn: CoachingTurn) => {
      setLocalTurns((turns) => turns.filter((t) => t.id !== turn.id));
      return ask(turn.message ?? '');
    },
    [ask],
  );

  return { localTurns, sending, ask, retry };
}
