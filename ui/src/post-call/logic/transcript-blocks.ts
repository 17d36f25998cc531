import { clock } from './time';

/** One transcribed utterance as the post-call view reads it (the transcript stream, replayed after the call). */
export interface Chunk {
  chunkSeq: number;
  speakerId: string;
  speakerName?: string;
  isRep?: boolean;
  text: string;
  startMs: number;
  endMs: number | null;
}

export interface TranscriptBlock {
  /** The first chunk's `chunkSeq`. */
  id: number;
  speakerId: string;
  speakerName?: string;
  isRep?: boolean;
  startMs: number;
  endMs: number;
  text: string;
}

/** A chunk without a measured end is assumed to last this long per word. */
export const MS_PER_WORD = 400;
/** A pause this long always starts a new block. */
export const BREAK_PAUSE_MS = 1_500;
/** A block this long starts anew at the next short pause … */
export const LONG_BLOCK_MS = 30_000;
export const SHORT_PAUSE_MS = 400;
/** … and one this long at the next chunk, pause or not. */
export const MAX_BLOCK_MS = 45_000;

function chunkEnd(chunk: Chunk): number {
  if (chunk.endMs !== null) return chunk.endMs;
  return chunk.startMs + MS_PER_WORD * chunk.text.trim().split(/\s+/).length;
}

/** Consecutive chunks of one speaker joined into readable blocks. */
export function buildBlocks(chunks: readonly Chunk[]): TranscriptBlock[] {
  const ordered = chunks
    .filter((c) => c.text.trim() !== '')
    .slice()
    .sort((a, b) => a.startMs - b.startMs || a.chunkSeq - b.chunkSeq);
  const blocks: TranscriptBlock[] = [];
  // Texts are collected per block and joined once, so a long monologue is not rebuilt chunk by chunk.
  let parts: string[] = [];
  const close = () => {
    const last = blocks.at(-1);
    if (last) last.text = parts.join(' ');
  };
  for (const chunk of ordered) {
    const end = chunkEnd(chunk);
    const block = blocks.at(-1);
    if (block && block.speakerId === chunk.speakerId) {
      const pause = chunk.startMs - block.endMs;
      const ran = chunk.startMs - block.startMs;
      const split =
        pause >= BREAK_PAUSE_MS || (ran >= LONG_BLOCK_MS && pause >= SHORT_PAUSE_MS) || ran >= MAX_BLOCK_MS;
      if (!split) {
        parts.push(chunk.text.trim());
        block.endMs = Math.max(block.endMs, end);
        continue;
      }
    }
    close();
    parts = [chunk.text.trim()];
    const next: TranscriptBlock = {
      id: chunk.chunkSeq,
      speakerId: chunk.speakerId,
      startMs: chunk.startMs,
      endMs: end,
      text: '',
    };
    if (chunk.speakerName !== undefined) next.speakerName = chunk.speakerName;
    if (chunk.isRep !== undefined) next.isRep = chunk.isRep;
    blocks.push(next);
  }
  close();
  return blocks;
}

/** Index of the last block that starts at or before `currentMs`, or -1. Blocks are in start order. */
export function activeBlockIndex(blocks: readonly TranscriptBlock[], currentMs: number): number {
  let lo = 0;
  let hi = blocks.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (blocks[mid].startMs <= currentMs) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

export function speakerLabel(block: Pick<TranscriptBlock, 'speakerName' | 'speakerId'>): string {
  const name = block.speakerName?.trim();
  return name ? name : block.speakerId;
}

export function isRepBlock(block: TranscriptBlock, repSpeakerId: string | null): boolean {
  return block.isRep ?? (repSpeakerId !== null && block.speakerId === repSpeakerId);
}

/** "[m:ss] Name: text", one line per block. */
export function transcriptText(blocks: readonly TranscriptBlock[]): string {
  return blocks.map((b) => `[${clock(b.startMs)}] ${speakerLabel(b)}: ${b.text}`).join('\n');
}

/** How the transcript stream stands: still loading, reconnecting after a drop, failed, or read to its end. */
export type TranscriptAvailability = 'loading' | 'reconnecting' | 'failed' | 'ready';
