import type { CoachingTurn } from '../../coaching';
import { joinTurns, type Buyer, type LiveText, type StreamingTip } from '../../live';

/** The tip the widget shows. */
export interface ShownTip {
  id: string;
  hint: string;
  createdAt: string | null;
  streaming: boolean;
  /** While the tip is written, its text as it grows. */
  liveText?: LiveText;
}

/**
 * The tip being written if there is one, else the newest finished tip of the stream and of the history together
 * (a history turn the stream also delivered counts once).
 */
export function tipShown(
  streamingTip: StreamingTip | null,
  liveTurns: readonly CoachingTurn[],
  historyTurns: readonly CoachingTurn[],
): ShownTip | null {
  if (streamingTip) {
    return {
      id: streamingTip.id,
      hint: streamingTip.hint,
      createdAt: streamingTip.createdAt,
      streaming: true,
      liveText: streamingTip.liveText,
    };
  }
  const best = joinTurns(liveTurns, historyTurns, 'tips').at(-1);
  return best ? { id: best.id, hint: best.hint, createdAt: best.createdAt ?? null, streaming: false } : null;
}

/** A question of the widget as far as the widget needs it to find its answer elsewhere. */
export interface AskedQuestion {
  hint: string | null;
  interrupted: boolean;
  askId?: string;
}

/**
 * The widget's questions with the answers the coaching stream or the history gave them, matched by ask id as the
 * live dock matches them ("ask-" + ask id): a response without text, or one that came back before its answer was
 * written, must not leave an answered question at "No response".
 */
export function withKnownAnswers<Q extends AskedQuestion>(
  questions: readonly Q[],
  liveTurns: readonly CoachingTurn[],
  historyTurns: readonly CoachingTurn[],
): Q[] {
  const answers = new Map<string, string>();
  for (const turn of joinTurns(liveTurns, historyTurns, 'answers')) {
    if (turn.hint !== '') answers.set(turn.id, turn.hint);
  }
  return questions.map((q) => {
    const known = q.askId === undefined ? undefined : answers.get(`ask-${q.askId}`);
    return known === undefined || q.hint !== null ? q : { ...q, hint: known, interrupted: false };
  });
}

/**
 * Whether the feed shows its placeholder ("Listening..." or "Session ended"): only while nothing else speaks for the
 * call. A tip on screen already does, and the words under it would say the opposite ("I'll surface a play…" under
 * the play itself); the top bar says when the session has ended.
 */
export function feedShowsIdle(streamingTip: StreamingTip | null, tipOnScreen: boolean, questionCount: number): boolean {
  return streamingTip === null && !tipOnScreen && questionCount === 0;
}

/** The coach has started on a new tip but no text has arrived yet. */
export function generatingNewTip(pendingCount: number, streamingTip: StreamingTip | null): boolean {
  return pendingCount > 0 && streamingTip === null;
}

/** The tip's local time as two-digit hour and minute; empty when it cannot be read. */
export function tipTime(createdAt: string | null, locale: string): string {
  if (!createdAt) return '';
  const ms = Date.parse(createdAt);
  if (!Number.isFinite(ms)) return '';
  return new Intl.DateTimeFormat(locale, { hour: '2-digit', minute: '2-digit' }).format(ms);
}

export type BadgeColor = 'teal' | 'green' | 'yellow' | 'red';

/** The colour of a compatibility score: teal from 90, green from 80, yellow from 75, red below; none without one. */
export function scoreColor(score: number | null | undefined): BadgeColor | null {
  if (typeof score !== 'number' || !Number.isFinite(score)) return null;
  if (score >= 90) return 'teal';
  if (score >= 80) return 'green';
  if (score >= 75) return 'yellow';
  return 'red';
}

/** A buyer row opens only when it has something to show. */
export function buyerHasDetails(buyer: Buyer): boolean {
  return Boolean(buyer.jobTitle || buyer.compatibilityLevel || buyer.do || buyer.dont);
}

/**
 * The tips and answers the seller has not seen: those not yet shown in the expanded panel, counted by id, so a
 * turn is counted once however the window's states and the stream's renders interleave (one that arrives while
 * the panel is expanding is seen as soon as it has expanded, and never lingers in the count).
 */
export function unreadCount(turns: readonly { id: string }[], seen: ReadonlySet<string>): number {
  let count = 0;
  for (const turn of turns) if (!seen.has(turn.id)) count++;
  return count;
}

const PEEK_WORDS = 6;

/** The first words of a tip for the minimised pill: plain text (no Markdown marks), with "…" when cut. */
export function peekText(hint: string, words = PEEK_WORDS): string {
  const plain = hint
    .replace(/[*_`#>~[\]]/g, '')
    .split(/\s+/)
    .filter(Boolean);
  return plain.length > words ? `${plain.slice(0, words).join(' ')}…` : plain.join(' ');
}

/** What the widget knows about the end of the call; `ended` never goes back. */
export interface EndState {
  ended: boolean;
  /** The active-session poll has named this meeting at least once. */
  seenActive: boolean;
}

export const initialEndState: EndState = { ended: false, seenActive: false };

export type EndEvent =
  | { type: 'context'; endedAt: unknown }
  | { type: 'stream-ended' }
  | { type: 'poll'; activeCalendarEventId: string | null; calendarEventId: string };

export function applyEndEvent(state: EndState, event: EndEvent): EndState {
  if (state.ended) return state;
  switch (event.type) {
    case 'context':
      return event.endedAt ? { ...state, ended: true } : state;
    case 'stream-ended':
      return { ...state, ended: true };
    case 'poll':
      if (event.activeCalendarEventId === event.calendarEventId) return state.seenActive ? state : { ...state, seenActive: true };
      return state.seenActive ? { ...state, ended: true } : state;
    default:
      return state;
  }
}
