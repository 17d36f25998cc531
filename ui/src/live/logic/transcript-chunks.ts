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
 * Take in the chunks that arrived together, in their arrival order: one copy of the list for all of them, so a
 * replay of a long call (thousands of chunks in a few batches) costs in proportion to its length. A sequence seen
 * before (a replay after a resume) is left out; a late chunk falls into its place in the order. When nothing is
 * new the state is returned as it is.
 *
 * The seen set grows in place: the state passed in is spent, only the returned one is to be used from then on
 * (the initial state's set is never touched).
 */
export function mergeTranscriptChunks(state: TranscriptState, batch: readonly TranscriptChunk[]): TranscriptState {
  let seen: Set<number> | null = null;
  let chunks: TranscriptChunk[] | null = null;
  let lastSeq = state.lastSeq;
  for (const chunk of batch) {
    if ((seen ?? state.seenSeqs).has(chunk.chunkSeq)) continue;
    if (!seen) {
      seen = state.seenSeqs === initialTranscriptState.seenSeqs ? new Set() : (state.seenSeqs as Set<number>);
      chunks = state.chunks.slice();
    }
    const list = chunks as TranscriptChunk[];
    let at = list.length;
    // Chunks nearly always arrive in order: look from the end.
    while (at > 0 && list[at - 1].chunkSeq > chunk.chunkSeq) at -= 1;
    if (at === list.length) list.push(chunk);
    else list.splice(at, 0, chunk);
    seen.add(chunk.chunkSeq);
    lastSeq = Math.max(lastSeq, chunk.chunkSeq);
  }
  return seen && chunks ? { chunks, seenSeqs: seen, lastSeq } : state;
}

/** Take in one chunk (see `mergeTranscriptChunks`). */
export function mergeTranscriptChunk(state: TranscriptState, chunk: TranscriptChunk): TranscriptState {
  return mergeTranscriptChunks(state, [chunk]);
}
