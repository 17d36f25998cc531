import { useCallback, useEffect, useRef, useState } from 'react';
import { askCoach } from '../api';

/** One of the seller's questions in the widget, waiting for its answer or answered. */
export interface WidgetQuestion {
  id: string;
  message: string;
  /** The answer; null while waiting and when none came. */
  hint: string | null;
  /** The request ended without an answer (failed, or answered with nothing). */
  interrupted: boolean;
  createdAt: string;
  /** The service's id of the question, once it answered: its answer on the coaching stream carries the same. */
  askId?: string;
}

export interface WidgetAsk {
  /** Oldest first. */
  items: WidgetQuestion[];
  sending: boolean;
  ask: (question: string) => Promise<void>;
}

export interface WidgetAskOptions {
  calendarEventId: string | null;
  /** Questions are sent only while the page is signed in. */
  signedIn: boolean;
  organizationId: string | null;
  send?: typeof askCoach;
  now?: () => number;
}

/**
 * The widget's questions: each one shows at once as an item that waits for its answer. A failed request keeps the
 * item, marked as unanswered. One question at a time; the items live as long as the widget's page.
 */
export function useWidgetAsk({
  calendarEventId,
  signedIn,
  organizationId,
  send = askCoach,
  now = Date.now,
}: WidgetAskOptions): WidgetAsk {
  const [items, setItems] = useState<WidgetQuestion[]>([]);
  const [sending, setSending] = useState(false);
  // The state may lag a render behind a double press; the ref does not.
  const inFlight = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const ask = useCallback(
    async (question: string) => {
      const message = question.trim();
      if (!message || !signedIn || !organizationId || !calendarEventId || inFlight.current) return;
      inFlight.current = true;
      const at = now();
      const item: WidgetQuestion = {
        id: `ask-optimistic-${at}`,
        message,
        hint: null,
        interrupted: false,
        createdAt: new Date(at).toISOString(),
      };
      setSending(true);
      setItems((old) => [...old, item]);
      let answer: Pick<WidgetQuestion, 'hint' | 'interrupted' | 'askId'>;
      try {
        const response = await send(calendarEventId, organizationId, message);
        const hint = typeof response?.hint === 'string' && response.hint !== '' ? response.hint : null;
        const askId = response?.askId == null ? undefined : String(response.askId);
        answer = { hint, interrupted: hint === null, askId };
      } catch (error) {
        console.warn('[ask] widget question failed', error instanceof Error ? error.message : error);
        answer = { hint: null, interrupted: true };
      }
      inFlight.current = false;
      if (!mounted.current) return;
      setItems((old) => old.map((i) => (i.id === item.id ? { ...i, ...answer } : i)));
      setSending(false);
    },
    [signedIn, calendarEventId, now, organizationId, send],
  );

  return { items, sending, ask };
}
