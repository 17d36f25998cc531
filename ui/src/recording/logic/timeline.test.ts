import { describe, expect, it } from 'vitest';
import { normaliseSessionReview } from '../../review';
import {
  buildMarkers,
  chapterWidthsPct,
  keySeekMs,
  nearestMarker,
  pointerTimeMs,
  speakerLanes,
  totalDurationMs,
  type TimelineMoment,
} from './timeline';

const moment = (id: string, atMs: number): TimelineMoment => ({ id, kind: 'coaching', atMs, headline: id });

describe('timeline scale and positions', () => {
  it.each([
    ['the recording length wins', 95.4, 95_400],
    ['0 seconds falls back to the latest chapter or moment (31:20)', 0, 1_880_000],
    ['no length falls back too', null, 1_880_000],
  ])('%s', (_why, seconds, total) => {
    expect(totalDurationMs(seconds, [{ title: 'x', startMs: 1_800_000 }], [{ atMs: 1_880_000 }])).toBe(total);
  });

  it.each([
    [50, 200, 1_000, 250],
    [-10, 200, 1_000, 0],
    [500, 200, 1_000, 1_000],
    [50, 0, 1_000, 0],
  ])('a pointer at %i px of %i px over %i ms is at %i ms', (offset, width, total, ms) => {
    expect(pointerTimeMs(offset, width, total)).toBe(ms);
  });
});

describe('buildMarkers', () => {
  it.each([
    ['10.0 % and 10.9 % share a marker', [100_000, 109_000], [2]],
    ['10.0 % and 11.0 % do not', [100_000, 110_000], [1, 1]],
    ['joining is measured from the first moment, not the last', [100_000, 109_000, 118_000], [2, 1]],
  ])('%s', (_why, times, sizes) => {
    const markers = buildMarkers(times.map((t, i) => moment(`m${i}`, t)), 1_000_000);
    expect(markers.map((m) => m.moments.length)).toEqual(sizes);
    expect(markers[0].id).toBe('m0');
  });
});

describe('nearestMarker (touch taps)', () => {
  // 1,000 px over 1,000 s: one pixel is one second, so the slop is 44 s.
  const markers = buildMarkers([moment('a', 100_000), moment('b', 200_000), moment('c', 300_000)], 1_000_000);
  it.each([
    ['30 px away selects it', 130_000, 'a'],
    ['50 px away selects nothing', 150_000, null],
    ['the nearest of two within reach wins', 190_000, 'b'],
  ])('%s', (_why, atMs, id) => {
    expect(nearestMarker(markers, atMs, 1_000, 1_000_000)?.id ?? null).toBe(id);
  });

  it('prefers the later of two equally near markers', () => {
    const close = buildMarkers([moment('a', 100_000), moment('b', 140_000)], 1_000_000);
    expect(nearestMarker(close, 120_000, 1_000, 1_000_000)?.id).toBe('b');
  });
});

describe('keySeekMs', () => {
  it.each([
    ['ArrowRight 5 s before the end stops at the end', 'ArrowRight', 95_000, 100_000],
    ['ArrowRight', 'ArrowRight', 10_000, 15_000],
    ['ArrowLeft near the start stops at 0', 'ArrowLeft', 3_000, 0],
    ['Home', 'Home', 50_000, 0],
    ['End', 'End', 50_000, 100_000],
    ['other keys are not handled', 'a', 50_000, null],
  ])('%s', (_why, key, current, expected) => {
    expect(keySeekMs(key, current, 100_000)).toBe(expected);
  });
});

describe('speakerLanes and chapters', () => {
  it('orders rep, buyer, team, then by first segment; unknown speakers are buyers', () => {
    const { review } = normaliseSessionReview({
      review: {
        status: 'completed',
        roster: [
          { speakerId: 'team', name: 'Sam', role: 'team' },
          { speakerId: 'rep', email: 'rep@x.test', role: 'rep' },
          { speakerId: 'buyer', name: 'Priya', role: 'buyer' },
        ],
        speakerSegments: [
          { speakerId: 'team', startMs: 0, endMs: 1 },
          { speakerId: 'stranger', startMs: 5, endMs: 9 },
          { speakerId: 'buyer', startMs: 10, endMs: 20 },
          { speakerId: 'rep', startMs: 30, endMs: 40 },
          { speakerId: 'buyer', startMs: 2, endMs: 3 },
        ],
      },
    });
    expect(speakerLanes(review).map((l) => [l.label, l.role, l.segments.length])).toEqual([
      ['rep@x.test', 'rep', 1],
      ['stranger', 'buyer', 1],
      ['Priya', 'buyer', 2],
      ['Sam', 'team', 1],
    ]);
  });

  it.each([
    ['widths run to the next start and the last to the end', 100, [25, 75]],
    ['a total of 0 gives equal widths', 0, [50, 50]],
    ['never negative when a chapter starts past the total', 10, [250, 0]],
  ])('%s', (_why, total, widths) => {
    expect(chapterWidthsPct([{ title: 'a', startMs: 0 }, { title: 'b', startMs: 25 }], total)).toEqual(widths);
  });
});
