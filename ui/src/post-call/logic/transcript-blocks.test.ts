import { describe, expect, it } from 'vitest';
import { blockMatches, momentMatches, searchTerm } from './search';
import { clock } from './time';
import { activeBlockIndex, buildBlocks, transcriptText, type Chunk } from './transcript-blocks';

let seq = 0;
const chunk = (speakerId: string, startMs: number, endMs: number | null, text = 'word'): Chunk => ({
  chunkSeq: (seq += 1),
  speakerId,
  speakerName: speakerId.toUpperCase(),
  text,
  startMs,
  endMs,
});

describe('buildBlocks', () => {
  it.each([
    ['a pause of 1,499 ms merges', [chunk('a', 0, 1_000), chunk('a', 2_499, 3_000)], 1],
    ['a pause of 1,500 ms splits', [chunk('a', 0, 1_000), chunk('a', 2_500, 3_000)], 2],
    ['another speaker splits', [chunk('a', 0, 1_000), chunk('b', 1_000, 2_000)], 2],
    ['after 30 s a pause of 400 ms splits', [chunk('a', 0, 29_600), chunk('a', 30_000, 31_000)], 2],
    ['after 30 s a pause of 399 ms merges', [chunk('a', 0, 29_601), chunk('a', 30_000, 31_000)], 1],
    [
      'null endMs lasts 400 ms per word: three words end at 1,200',
      [chunk('a', 0, null, ' one two  three '), chunk('a', 2_699, 3_000)],
      1,
    ],
    ['null endMs: a pause counted from 400 ms per word can split', [chunk('a', 0, null, 'one'), chunk('a', 1_900, 2_000)], 2],
    ['blank chunks are dropped', [chunk('a', 0, 1_000), chunk('b', 1_000, 2_000, '  '), chunk('a', 2_000, 3_000)], 1],
  ])('%s', (_why, chunks, count) => {
    expect(buildBlocks(chunks)).toHaveLength(count);
  });

  it('splits a back-to-back monologue after 45 s and keeps the larger end', () => {
    const chunks = Array.from({ length: 60 }, (_, i) => chunk('a', i * 1_000, i * 1_000 + 1_000));
    const blocks = buildBlocks(chunks);
    expect(blocks.map((b) => [b.startMs, b.endMs])).toEqual([
      [0, 45_000],
      [45_000, 60_000],
    ]);
    expect(blocks[0].id).toBe(chunks[0].chunkSeq);
  });

  it('sorts by start, then chunkSeq, and joins texts with one space', () => {
    const late = { ...chunk('a', 500, 900, 'second '), chunkSeq: 9 };
    const early = { ...chunk('a', 0, 400, ' first'), chunkSeq: 8 };
    const tie = { ...chunk('a', 500, 900, 'third'), chunkSeq: 10 };
    expect(buildBlocks([tie, late, early])[0].text).toBe('first second third');
  });
});

describe('time labels, the active block and the copied transcript', () => {
  it.each([
    [0, '0:00'],
    [999, '0:00'],
    [61_500, '1:01'],
    [3 * 3_600_000 + 5_000, '180:05'],
    [-20, '0:00'],
  ])('%i ms reads %s', (ms, label) => {
    expect(clock(ms)).toBe(label);
  });

  const blocks = buildBlocks([chunk('rep', 0, 1_000, 'Hello'), { ...chunk('b2', 5_000, 6_000, 'Hi'), speakerName: ' ' }]);

  it.each([
    [-1, -1],
    [0, 0],
    [4_999, 0],
    [5_000, 1],
    [99_999, 1],
  ])('at %i ms the active block is %i', (ms, index) => {
    expect(activeBlockIndex(blocks, ms)).toBe(index);
  });

  it('copies one line per block, falling back to the speaker id for a blank name', () => {
    expect(transcriptText(blocks)).toBe('[0:00] REP: Hello\n[0:05] b2: Hi');
  });

  it.each([
    ['  HELLO ', true],
    ['rep', true],
    ['0:00', true],
    ['0:05', false],
    ['', true],
  ])('the search %j matches the first block: %s', (query, matches) => {
    expect(blockMatches(blocks[0], searchTerm(query))).toBe(matches);
  });

  it('matches a moment by headline or time, and an untimed one only by headline', () => {
    const moment = { id: 'buyer-0', kind: 'buyer', headline: 'Late trucks', atMs: 65_000 } as const;
    const term = searchTerm;
    expect([momentMatches(moment as never, term('TRUCK')), momentMatches(moment as never, term('1:05'))]).toEqual([true, true]);
    expect(momentMatches({ ...moment, atMs: undefined } as never, term('0:00'))).toBe(false);
  });
});
