import type { TranscriptChunk } from '../../logic/types';

export function speakerLabel(chunk: Pick<TranscriptChunk, 'speakerName' | 'speakerId'>): string {
  return chunk.speakerName?.trim() || chunk.speakerId;
}

export function speakerInitial(chunk: Pick<TranscriptChunk, 'speakerName' | 'speakerId'>): string {
  const source = chunk.speakerName?.trim() || chunk.speakerId.trim();
  // Whole code points, so a name that starts with an emoji or an astral letter keeps it.
  const first = source ? [...source][0] : '?';
  return first.toUpperCase();
}

/** The chunk's own flag says whether the seller speaks; without one, the session context's speaker id does. */
export function isSellerLine(chunk: Pick<TranscriptChunk, 'isRep' | 'speakerId'>, repSpeakerId: string | null): boolean {
  if (typeof chunk.isRep === 'boolean') return chunk.isRep;
  return repSpeakerId !== null && chunk.speakerId === repSpeakerId;
}

const SPEAKER_PALETTE = ['gray', 'teal', 'violet', 'cyan', 'grape', 'indigo'] as const;

/** A stable colour per speaker id, the same in every window and every run (a 31-based string hash). */
export function speakerColor(speakerId: string, isSeller: boolean): string {
  if (isSeller) return 'blue';
  let h = 0;
  for (let i = 0; i < speakerId.length; i += 1) h = (Math.imul(h, 31) + speakerId.charCodeAt(i)) | 0;
  return SPEAKER_PALETTE[Math.abs(h) % SPEAKER_PALETTE.length];
}
