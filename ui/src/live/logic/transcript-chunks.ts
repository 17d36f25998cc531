import type { TranscriptChunk } from './types';

/**
 * The transcript of one subscription: chunks ascending by `chunkSeq`, each at most once, and the highest
 * sequence seen, which is where a reconnect resumes ("Last-Event-ID").
 */
export interface TranscriptState {
  chunks: TranscriptChunk[];
  seenSeqs: ReadonlySet<number>;
  /** 0 before any chunk. */
  lastSeq: number;
}

export const initialTranscriptState: TranscriptState = { chunks: [], seenSeqs: new Set(), lastSeq: 0 };

export const TRANSCRIPT_CHUNK_EVENT = 'transcript.chunk';

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The chunk in a "transcript.chunk" payload, or null when the payload is not JSON or has no usable `chunkSeq`. */
export function parseTranscriptChunk(data: string): TranscriptChunk | null {
  let payload: unknown;
  try {
    payload = JSON.parse(data);
  } catch {
    return null;
  }
  if (!isObject(payload)) return null;
  const { chunkSeq, speakerId, speakerName, isRep, text, startMs, endMs } = payload;
  if (typeof chunkSeq !== 'number' || !Number.isInteger(chunkSeq)) return null;
  return {
    chunkSeq,
    speakerId: typeof speakerId === 'string' ? speakerId : String(speakerId ?? ''),
    speakerName: typeof speakerName === 'string' ? speakerName : undefined,
    isRep: typeof isRep === 'boolean' ? isRep : undefined,
    text: typeof text === 'string' ? text : '',
    startMs: typeof startMs === 'number' && Number.isFinite(startMs) ? startMs : null,
    endMs: typeof endMs === 'number' && Number.isFinite(endMs) ? endMs : null,
  };
}

/**
 * Take in one chunk. A sequence seen before (a replay after a resume) leaves the state as it is; a late chunk
 * falls into its place in the order.
 */
export function mergeTranscriptChunk(state: TranscriptState, chunk: TranscriptChunk): TranscriptState {
  if (state.seenSeqs.has(chunk.chunkSeq)) return state;
  const chunks = state.chunks.slice();
  let at = chunks.length;
  // Chunks nearly always arrive in order: look from the end.
  while (at > 0 && chunks[at - 1].chunkSeq > chunk.chunkSeq) at -= 1;
  chunks.splice(at, 0, chunk);
  return {
    chunks,
    seenSeqs: new Set(state.seenSeqs).add(chunk.chunkSeq),
    lastSeq: Math.max(state.lastSeq, chunk.chunkSeq),
  };
}
