/**
 * A turn of the conversation with the coach, as the live page, the widget and the post-call Ask show it.
 */

export type CoachingSource = 'auto' | 'ask';

/** One finished tip (source "auto") or answer to the user's question (source "ask"). */
export interface CoachingTurn {
  id: string;
  hint: string;
  source: CoachingSource;
  askId?: string;
  message?: string;
  transcriptAnchorSeq?: number;
  createdAt?: string;
  /** A question of this page whose request failed: kept, with a way to send it again, so the words are not lost. */
  sendFailed?: boolean;
}
