/**
 * The live data model that the live-session page, the widget, the questions and the post-call transcript share.
 */

import type { CoachingTurn } from '../../coaching';
import type { LiveText } from '../live-text';

/** Where one stream subscription stands. */
export type StreamStatus = 'idle' | 'connecting' | 'reconnecting' | 'open' | 'error';

/** The last error of a subscription that can no longer refresh its token; the loop has stopped for good. */
export const SESSION_EXPIRED = 'session_expired';

/** A tip placed in the transcript: a volunteered tip with an anchor utterance and some text. */
export interface AnchoredTip extends CoachingTurn {
  transcriptAnchorSeq: number;
}

/** The tip being generated, built from the deltas received so far. */
export interface StreamingTip {
  kind: 'auto.hint';
  id: string;
  hint: string;
  /** Local time of the last delta, ISO 8601. */
  createdAt: string;
  generationId: string;
  transcriptAnchorSeq?: number;
  /** While the tip is written, its text as it grows (`hint` is the text when the page last drew). */
  liveText?: LiveText;
}

export interface Buyer {
  name: string;
  jobTitle?: string;
  style?: string;
  compatibilityScore: number | null;
  compatibilityLevel?: string;
  do?: string;
  dont?: string;
}

/** One transcribed utterance; `chunkSeq` is its identity and strictly increases per meeting. */
export interface TranscriptChunk {
  chunkSeq: number;
  speakerId: string;
  speakerName?: string;
  isRep?: boolean;
  text: string;
  /** Milliseconds from the start of the call, or null when the service did not say (the line then shows no time). */
  startMs: number | null;
  /** Milliseconds from the start of the call, or null when the service did not measure it. */
  endMs: number | null;
}
