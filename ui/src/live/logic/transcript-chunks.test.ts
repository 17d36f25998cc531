import { describe, expect, it } from 'vitest';
import { lineTime } from '../page/logic/call-clock';
import { initialTranscriptState, mergeTranscriptChunk, parseTranscriptChunk, type TranscriptState } from './transcript-chunks';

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
