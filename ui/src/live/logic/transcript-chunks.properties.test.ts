import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { initialTranscriptState, mergeTranscriptChunk, mergeTranscriptChunks } from './transcript-chunks';
import type { TranscriptChunk } from './types';

function chunk(chunkSeq: number): TranscriptChunk {
  return { chunkSeq, speakerId: `s${chunkSeq % 3}`, text: `line ${chunkSeq}`, startMs: chunkSeq * 1000, endMs: null };
}

// A call's chunks (distinct sequence numbers, not necessarily contiguous) and the order they reach the page in:
// shuffled, with any of them delivered again, as reconnects and resumes do.
const deliveries = fc.uniqueArray(fc.integer({ min: 1, max: 10_000 }), { maxLength: 40 }).chain((seqs) =>
  fc
    .array(fc.constantFrom(...(seqs.length ? seqs : [0])), { maxLength: seqs.length ? 80 : 0 })
    .chain((repeats) => fc.shuffledSubarray([...seqs, ...repeats], { minLength: seqs.length + repeats.length }))
    .map((arrivals) => ({ seqs, arrivals })),
);

describe('transcript merge under any delivery', () => {
  it('converges to every chunk once, ascending, resuming after the highest', () => {
    fc.assert(
      fc.property(deliveries, ({ seqs, arrivals }) => {
        const state = arrivals.reduce((s, seq) => mergeTranscriptChunk(s, chunk(seq)), initialTranscriptState);
        const sorted = [...seqs].sort((a, b) => a - b);
        expect(state.chunks.map((c) => c.chunkSeq)).toEqual(sorted);
        expect(state.chunks).toEqual(sorted.map(chunk));
        expect(state.lastSeq).toBe(sorted.length ? sorted[sorted.length - 1] : 0);
        expect([...state.seenSeqs].sort((a, b) => a - b)).toEqual(sorted);
      }),
    );
  });

  it('converges the same when the arrivals come in batches of any size', () => {
    fc.assert(
      fc.property(deliveries, fc.integer({ min: 1, max: 12 }), ({ seqs, arrivals }, size) => {
        let state = initialTranscriptState;
        for (let i = 0; i < arrivals.length; i += size) {
          state = mergeTranscriptChunks(state, arrivals.slice(i, i + size).map(chunk));
        }
        const sorted = [...seqs].sort((a, b) => a - b);
        expect(state.chunks).toEqual(sorted.map(chunk));
        expect(state.lastSeq).toBe(sorted.length ? sorted[sorted.length - 1] : 0);
        expect([...state.seenSeqs].sort((a, b) => a - b)).toEqual(sorted);
      }),
    );
  });
});
