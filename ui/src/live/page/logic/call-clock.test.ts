import { describe, expect, it } from 'vitest';
import { callOrigin, clockPosition, clockTime, heardOrigin, latestLinePosition, lineStarts, lineTime, tipPositionMs } from './call-clock';

const START = '2026-03-02T10:00:00Z';
const T0 = Date.parse(START);

describe('the call clock formats', () => {
  it.each([
    [0, '00:00', '00:00'],
    [61_999, '01:01', '01:01'],
    [3_723_000, '62:03', '01:02:03'],
    [4_500_000, '75:00', '01:15:00'],
    [-1, '', '00:00'],
    [Number.NaN, '', '--:--'],
    [null, '', '--:--'],
  ])('%s ms: a line shows "%s", the header "%s"', (ms, line, clock) => {
    expect(lineTime(ms)).toBe(line);
    expect(clockTime(ms)).toBe(clock);
  });
});

describe('the call clock and the transcript read the same time', () => {
  // Each row: the session's start, the latest line's end as the transcript heard it and when, then the time the
  // header is read (and the end, if any), and what it shows.
  it.each([
    ['no start: no clock, whatever the transcript says', null, [[90_000, T0 + 30_000]], T0 + 40_000, null, '--:--'],
    ['an unreadable start: no clock', 'soon', [], T0 + 40_000, null, '--:--'],
    ['no lines: the wall clock since the start', START, [], T0 + 65_400, null, '01:05'],
    ['lines behind the wall clock change nothing', START, [[60_000, T0 + 63_000]], T0 + 65_000, null, '01:05'],
    // The demo's call played faster than real time: 41 s on the wall, but the service has heard 1:28 of it.
    ['a line ahead of the wall clock sets it forward', START, [[88_000, T0 + 41_000]], T0 + 41_000, null, '01:28'],
    ['…and the clock runs on from there', START, [[88_000, T0 + 41_000]], T0 + 50_000, null, '01:37'],
    ['the furthest line counts, not the last heard', START, [[88_000, T0 + 41_000], [20_000, T0 + 45_000]], T0 + 45_000, null, '01:32'],
    ['a reload that replays the call later moves nothing', START, [[60_000, T0 + 600_000]], T0 + 600_000, null, '10:00'],
    ['an ended call stops at its end on the same clock', START, [[88_000, T0 + 41_000]], T0 + 999_000, T0 + 50_000, '01:37'],
    ['a start after now reads 00:00', START, [], T0 - 5_000, null, '00:00'],
  ] as const)('%s', (_why, startedAt, heard, now, endedAt, text) => {
    let heardMs: number | null = null;
    for (const [lineEnd, at] of heard) heardMs = heardOrigin(heardMs, lineEnd, at);
    expect(clockTime(clockPosition(callOrigin(startedAt, heardMs), endedAt, now))).toBe(text);
  });

  it('never reads less than the newest line it has shown', () => {
    // Lines arriving faster than the wall clock, each checked the moment it arrives.
    let heardMs: number | null = null;
    const lines = [0, 12_000, 47_000, 88_000, 133_000].map((startMs, i) => ({ startMs, endMs: startMs + 4_000, at: T0 + 3_000 + i * 10_000 }));
    for (let i = 0; i < lines.length; i++) {
      const shown = lines.slice(0, i + 1);
      heardMs = heardOrigin(heardMs, latestLinePosition(shown), lines[i].at);
      const header = clockPosition(callOrigin(START, heardMs), null, lines[i].at)!;
      expect(header).toBeGreaterThanOrEqual(shown[i].startMs);
    }
  });
});

describe('the latest line position', () => {
  it.each([
    [[], null],
    [[{ startMs: 1_000, endMs: 3_000 }, { startMs: 2_000, endMs: null }], 3_000],
    [[{ startMs: 5_000, endMs: null }, { startMs: null, endMs: null }], 5_000],
    [[{ startMs: -4, endMs: null }, { startMs: Number.NaN, endMs: null }], null],
  ])('of %o is %s', (chunks, latest) => {
    expect(latestLinePosition(chunks)).toBe(latest);
  });
});

describe("a tip's time", () => {
  const lines = new Map<number, number | null>([
    [12, 64_000],
    [13, null],
  ]);
  const origin = T0;
  it.each([
    ['at the line that prompted it', { transcriptAnchorSeq: 12, createdAt: '2026-03-02T10:05:00Z' }, 64_000],
    ['written before its line arrived: when it was written', { transcriptAnchorSeq: 40, createdAt: '2026-03-02T10:01:10Z' }, 70_000],
    ['its line has no time: when it was written', { transcriptAnchorSeq: 13, createdAt: '2026-03-02T10:01:10Z' }, 70_000],
    ['written before the start: at 0', { createdAt: '2026-03-02T09:59:00Z' }, 0],
    ['no line and no readable time: none', { transcriptAnchorSeq: 40, createdAt: 'later' }, null],
  ])('%s', (_why, tip, position) => {
    expect(tipPositionMs(tip, lines, origin)).toBe(position);
  });

  it('has no time without a clock unless its line gives one', () => {
    expect(tipPositionMs({ transcriptAnchorSeq: 12, createdAt: null }, lines, null)).toBe(64_000);
    expect(tipPositionMs({ createdAt: '2026-03-02T10:01:10Z' }, lines, null)).toBeNull();
  });

  it('finds the start of any line of a long transcript by its number, and none for a line not there', () => {
    // Numbers with gaps, as a resumed stream leaves them; starts that are missing stay missing.
    const chunks = Array.from({ length: 1001 }, (_, i) => ({ chunkSeq: i * 3 + 1, startMs: i % 7 === 0 ? null : i * 1000 }));
    const lookup = lineStarts(chunks);
    for (const chunk of chunks) expect(lookup.get(chunk.chunkSeq)).toBe(chunk.startMs);
    for (const absent of [0, 2, 3, 3002, 3004, -1]) expect(lookup.get(absent)).toBeUndefined();
    expect(lineStarts([]).get(1)).toBeUndefined();
    expect(tipPositionMs({ transcriptAnchorSeq: 4, createdAt: null }, lookup, null)).toBe(1000);
  });
});
