import { describe, expect, it } from 'vitest';
import { lineTime } from '../page/logic/call-clock';
import { initialTranscriptState, mergeTranscriptChunk, mergeTranscriptChunks, parseTranscriptChunk, type TranscriptState } from './transcript-chunks';

function chunk(chunkSeq: number, text = `line ${chunkSeq}`) {
  return { chunkSeq, speakerId: 's1', speakerName: 'Ann', isRep: false, text, startMs: chunkSeq * 1000, endMs: null };
}

function mergeAll(seqs: number[], state: TranscriptState = initialTranscriptState): TranscriptState {
  return seqs.reduce((s, seq) => mergeTranscriptChunk(s, chunk(seq)), state);
}

describe('transcript chunk merge', () => {
  it.each([
    ['in order', [1, 2, 3], [1, 2, 3], 3],
    ['a late chunk falls into place', [1, 2, 4, 3], [1, 2, 3, 4], 4],
    ['a chunk far behind goes to the front', [5, 6, 2], [2, 5, 6], 6],
    ['a replay after a resume shows once', [1, 2, 3, 2, 3, 4], [1, 2, 3, 4], 4],
    ['a late duplicate does not lower the resume point', [40, 41, 40], [40, 41], 41],
  ])('%s', (_, arrivals, order, lastSeq) => {
    const state = mergeAll(arrivals);
    expect(state.chunks.map((c) => c.chunkSeq)).toEqual(order);
    expect(state.lastSeq).toBe(lastSeq);
  });

  it.each([
    ['a batch in order after what came before', [1, 2], [[3, 4, 5]], [1, 2, 3, 4, 5], 5],
    ['a batch with a late chunk, a replay and a repeat within it', [1, 2, 5], [[2, 3, 6, 3, 4]], [1, 2, 3, 4, 5, 6], 6],
    ['batches and single chunks mixed', [], [[3, 1], [2], [1, 2, 3]], [1, 2, 3], 3],
  ])('%s', (_, singles, batches, order, lastSeq) => {
    const state = batches.reduce((s, batch) => mergeTranscriptChunks(s, batch.map((seq) => chunk(seq))), mergeAll(singles));
    expect(state.chunks.map((c) => c.chunkSeq)).toEqual(order);
    expect([...state.seenSeqs].sort((a, b) => a - b)).toEqual(order);
    expect(state.lastSeq).toBe(lastSeq);
  });

  it('grows the seen set in place, never the initial one, and returns the same state for a batch of repeats', () => {
    const first = mergeTranscriptChunks(initialTranscriptState, [chunk(1), chunk(2)]);
    expect(initialTranscriptState.seenSeqs.size).toBe(0);
    const second = mergeTranscriptChunks(first, [chunk(3)]);
    // A copy per merge is what made a long replay cost the square of its length.
    expect(second.seenSeqs).toBe(first.seenSeqs);
    expect(mergeTranscriptChunks(second, [chunk(1), chunk(3)])).toBe(second);
  });

  it('keeps the first copy of a repeated chunk and returns the same state', () => {
    const state = mergeTranscriptChunk(initialTranscriptState, chunk(7, 'first'));
    const again = mergeTranscriptChunk(state, chunk(7, 'second'));
    expect(again).toBe(state);
    expect(again.chunks[0].text).toBe('first');
  });
});

describe('parseTranscriptChunk', () => {
  it.each([
    ['no start at all', '{"chunkSeq":4,"speakerId":"s2","text":"Hi"}'],
    ['a start that is not a number', '{"chunkSeq":4,"speakerId":"s2","text":"Hi","startMs":"soon"}'],
  ])('shows no time for a chunk with %s, not "00:00"', (_why, data) => {
    const chunk = parseTranscriptChunk(data)!;
    expect(chunk.startMs).toBeNull();
    expect(lineTime(chunk.startMs)).toBe('');
  });

  it('reads the chunk fields and defaults a missing end', () => {
    expect(
      parseTranscriptChunk('{"chunkSeq":3,"speakerId":"s2","text":"Hi","startMs":1200,"isRep":true,"x":1}'),
    ).toEqual({ chunkSeq: 3, speakerId: 's2', speakerName: undefined, isRep: true, text: 'Hi', startMs: 1200, endMs: null });
  });

  it.each([
    ['not JSON', '{"chunkSeq":'],
    ['no sequence', '{"text":"Hi"}'],
    ['a sequence that is not an integer', '{"chunkSeq":"3"}'],
    ['not an object', '[1]'],
  ])('drops a payload that is %s', (_, data) => {
    expect(parseTranscriptChunk(data)).toBeNull();
  });
});
