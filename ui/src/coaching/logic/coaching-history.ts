import type { CoachingHistoryItem } from '../../api';
import type { CoachingTurn } from './types';

/** The history read as it may arrive: its entries are "auto.hint" for a tip, "ask.answered" for an answer. */
export interface CoachingHistoryPayload {
  items?: CoachingHistoryItem[] | null;
}

/**
 * A history item as a coaching turn, with the same identity a live turn of that tip or answer would have where
 * the service gives enough to build it (answers by ask id). Tips keep the server's own id.
 */
export function historyItemToTurn(item: CoachingHistoryItem): CoachingTurn {
  const copied = {
    hint: item.hint ?? '',
    askId: item.askId,
    message: item.message,
    transcriptAnchorSeq: item.transcriptAnchorSeq,
    createdAt: item.createdAt,
  };
  if (item.kind === 'auto.hint') {
    return { id: item.id ?? `hist_${item.createdAt ?? ''}`, source: 'auto', ...copied };
  }
  const askId = item.askId == null ? undefined : String(item.askId);
  return {
    id: askId !== undefined ? `ask-${askId}` : `hist_ask_${item.createdAt ?? ''}`,
    source: item.kind === 'ask.answered' ? 'ask' : 'auto',
    ...copied,
    askId,
  };
}

/** The turns of a history response; a response without a list has none. */
export function historyTurns(payload: CoachingHistoryPayload | null | undefined): CoachingTurn[] {
  const items = payload?.items;
  return Array.isArray(items) ? items.map(historyItemToTurn) : [];
}
