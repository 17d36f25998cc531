/** What the widget does when the host asks it to show another meeting. */
export type RetargetDecision = 'stay' | 'follow' | 'offer';

export interface RetargetRequest {
  /** The meeting the widget shows. */
  current: string;
  target: string;
  /** The open came by itself (a meeting starting), not from the seller. */
  automatic: boolean;
  /** The meeting the widget shows is still running. */
  currentLive: boolean;
}

/**
 * The seller's own choice is always followed. An open that came by itself never takes a running call away from
 * the seller: the widget keeps it and offers the switch instead; with nothing running it follows.
 */
export function retargetDecision({ current, target, automatic, currentLive }: RetargetRequest): RetargetDecision {
  if (target === current) return 'stay';
  if (automatic && currentLive) return 'offer';
  return 'follow';
}
