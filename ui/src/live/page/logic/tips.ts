import type { AnchoredTip } from '../../logic/types';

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
