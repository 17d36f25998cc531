import { mergeTurns } from '../../logic/coaching-history';
import type { CoachingTurn } from '../../logic/types';

/** A tip placed in the transcript: a volunteered tip with an anchor utterance and some text. */
export interface AnchoredTip extends CoachingTurn {
  transcriptAnchorSeq: number;
}

function isAnchoredTip(turn: CoachingTurn): turn is AnchoredTip {
  return turn.source === 'auto' && typeof turn.transcriptAnchorSeq === 'number' && turn.hint.trim() !== '';
}

function createdMs(turn: CoachingTurn): number {
  const ms = turn.createdAt ? Date.parse(turn.createdAt) : NaN;
  return Number.isFinite(ms) ? ms : 0;
}

/**
 * The tips of the live tab: the stream's tips plus the history's tips the stream does not have, oldest first.
 * Both lists name a tip the same way, so a tip the history and the stream both hold is shown once.
 */
export function liveTips(liveTurns: readonly CoachingTurn[], historyTurns: readonly CoachingTurn[]): AnchoredTip[] {
  return mergeTurns(liveTurns, historyTurns)
    .filter(isAnchoredTip)
    .map((tip, order) => ({ tip, order, at: createdMs(tip) }))
    // Tips written within the same moment (the service's times may be whole seconds) follow their utterances.
    .sort((a, b) => a.at - b.at || a.tip.transcriptAnchorSeq - b.tip.transcriptAnchorSeq || b.order - a.order)
    .map((x) => x.tip);
}

/** The newest tip of each anchor: when several tips share an utterance, the newest is shown under it. */
export function tipsByAnchor(tips: readonly AnchoredTip[]): Map<number, AnchoredTip> {
  const byAnchor = new Map<number, AnchoredTip>();
  for (const tip of tips) byAnchor.set(tip.transcriptAnchorSeq, tip);
  return byAnchor;
}

/** The dock's tip navigator: follows the latest tip until the user picks one. */
export type TipCursor = { mode: 'latest' } | { mode: 'chosen'; index: number };

export const FOLLOW_LATEST: TipCursor = { mode: 'latest' };

export interface TipPosition {
  /** -1 without tips. */
  index: number;
  position: number;
  total: number;
  isLatest: boolean;
  canPrevious: boolean;
  canNext: boolean;
}

export function tipPosition(cursor: TipCursor, total: number): TipPosition {
  const last = total - 1;
  const index = total === 0 ? -1 : cursor.mode === 'latest' ? last : Math.min(Math.max(cursor.index, 0), last);
  return {
    index,
    position: index + 1,
    total,
    isLatest: total === 0 || index === last,
    canPrevious: index > 0,
    canNext: index >= 0 && index < last,
  };
}

export function previousTip(cursor: TipCursor, total: number): TipCursor {
  const { index } = tipPosition(cursor, total);
  return { mode: 'chosen', index: Math.max(0, index - 1) };
}

export function nextTip(cursor: TipCursor, total: number): TipCursor {
  const { index } = tipPosition(cursor, total);
  const next = index + 1;
  return next >= total - 1 ? FOLLOW_LATEST : { mode: 'chosen', index: next };
}

export function focusTip(cursor: TipCursor, tips: readonly { id: string }[], id: string): TipCursor {
  const index = tips.findIndex((t) => t.id === id);
  if (index === -1) return cursor;
  return index === tips.length - 1 ? FOLLOW_LATEST : { mode: 'chosen', index };
}

/**
 * The tip the dock shows: the one being written while the seller follows the latest tip, else the navigator's.
 * The streamed form of a tip is kept after its finished turn arrives, so once that turn is in the list the list's
 * copy is shown instead: a kept streamed tip must not hide the tip Previous and Next chose, nor a newer one.
 */
export function dockTip<S>(
  cursor: TipCursor,
  tips: readonly AnchoredTip[],
  streaming: { tip: S; turnId: string } | null,
): S | AnchoredTip | null {
  const { index } = tipPosition(cursor, tips.length);
  const current = index >= 0 ? tips[index] : null;
  if (!streaming || cursor.mode !== 'latest') return current;
  return tips.some((t) => t.id === streaming.turnId) ? current : streaming.tip;
}
