import type { CoachingTurn } from '../../coaching';
import type { AnchoredTip } from './types';

function mergeTurns(liveTurns: readonly CoachingTurn[], historyTurns: readonly CoachingTurn[]): CoachingTurn[] {
  const ids = new Set(liveTurns.map((t) => t.id));
  return [...liveTurns, ...historyTurns.filter((t) => !ids.has(t.id))];
}

/**
 * What a surface takes of the stream and the history:
 * - `tips`: every tip, oldest first (the widget shows the last);
 * - `placed-tips`: the tips the transcript can place, those anchored to an utterance and with some text; tips of one
 *   moment (the service's times may be whole seconds) follow their utterances;
 * - `answers`: every answer, oldest first; answers of one moment in the order the stream lists them, newest first
 *   (the thread sorts them again with the questions in flight).
 */
export type TurnsWanted = 'tips' | 'placed-tips' | 'answers';

function isPlacedTip(turn: CoachingTurn): turn is AnchoredTip {
  return turn.source === 'auto' && typeof turn.transcriptAnchorSeq === 'number' && turn.hint.trim() !== '';
}

const KEEP: Record<TurnsWanted, (turn: CoachingTurn) => boolean> = {
  tips: (turn) => turn.source === 'auto',
  'placed-tips': isPlacedTip,
  answers: (turn) => turn.source === 'ask',
};

type Ranked = { turn: CoachingTurn; order: number; at: number };

// Turns of one moment: the stream lists its newest first, so for tips the one later in the joined list was written
// earlier and goes first (the newest of a moment ends the list, where the widget and the dock take it).
const SAME_MOMENT: Record<TurnsWanted, (a: Ranked, b: Ranked) => number> = {
  tips: (a, b) => b.order - a.order,
  'placed-tips': (a, b) => (a.turn.transcriptAnchorSeq ?? 0) - (b.turn.transcriptAnchorSeq ?? 0) || b.order - a.order,
  answers: (a, b) => a.order - b.order,
};

function createdMs(turn: CoachingTurn): number {
  const ms = turn.createdAt ? Date.parse(turn.createdAt) : NaN;
  return Number.isFinite(ms) ? ms : -Infinity;
}

/**
 * The turns of the stream (newest first) and of the history together, each id once, the stream's copy winning, as
 * `wanted` says which and in what order. The history is read again on every mount and reconnect, so it holds many
 * turns the stream delivered too: both name a tip or answer the same way, and this is the one place the two are
 * joined, for the widget and the live page alike. A turn without a time counts as the oldest.
 */
export function joinTurns(liveTurns: readonly CoachingTurn[], historyTurns: readonly CoachingTurn[], wanted: 'placed-tips'): AnchoredTip[];
export function joinTurns(liveTurns: readonly CoachingTurn[], historyTurns: readonly CoachingTurn[], wanted: TurnsWanted): CoachingTurn[];
export function joinTurns(liveTurns: readonly CoachingTurn[], historyTurns: readonly CoachingTurn[], wanted: TurnsWanted): CoachingTurn[] {
  const sameMoment = SAME_MOMENT[wanted];
  return mergeTurns(liveTurns, historyTurns)
    .filter(KEEP[wanted])
    .map((turn, order) => ({ turn, order, at: createdMs(turn) }))
    .sort((a, b) => (a.at === b.at ? sameMoment(a, b) : a.at - b.at))
    .map((x) => x.turn);
}
