import { describe, expect, it } from 'vitest';
import { parseStoredSize, storedManualHeight } from '../../components';
import {
  expandedSizeToApply,
  expectSize,
  growthTarget,
  handResize,
  isExpectedSize,
  snapBack,
  toLogical,
  trackSettledSize,
  type GrowthInput,
  type ResizeDirection,
} from './sizing';

describe('the expanded size to apply', () => {
  it.each([
    ['nothing stored', null, 240, { width: 460, height: 240 }],
    ['unreadable JSON', '{w:1', 300, { width: 460, height: 300 }],
    ['not an object', '[380, 300]', 240, { width: 460, height: 240 }],
    ['a width only keeps the automatic height', '{"w":380}', 310, { width: 380, height: 310 }],
    ['an automatic height is not reused', '{"w":380,"h":420,"manualH":false}', 260, { width: 380, height: 260 }],
    ['a manual height', '{"w":380,"h":420,"manualH":true}', 240, { width: 380, height: 420 }],
    ['a height without the flag counts as manual', '{"w":400,"h":300}', 240, { width: 400, height: 300 }],
    ['a text width is ignored', '{"w":"wide","h":300,"manualH":true}', 240, { width: 460, height: 300 }],
    ['sizes below the minimum are raised to it', '{"w":10,"h":-5,"manualH":true}', 240, { width: 350, height: 240 }],
  ])('%s', (_why, raw, automatic, expected) => {
    const stored = parseStoredSize(raw);
    expect(expandedSizeToApply(stored, storedManualHeight(stored), automatic)).toEqual(expected);
  });
});

describe('automatic growth', () => {
  const base: GrowthInput = {
    scrollHeight: 400,
    clientHeight: 300,
    logicalInnerHeight: 240,
    documentInnerHeight: 240,
    currentHeight: 240,
    windowTop: 40,
    workAreaBottom: 1000,
  };
  it.each([
    ['grows by the overflow', {}, 340],
    ['no overflow, no change', { scrollHeight: 300 }, null],
    ['stops at 500', { scrollHeight: 900 }, 500],
    ['stops at the bottom of the work area', { windowTop: 700 }, 300],
    ['a work area smaller than the window never shrinks it', { windowTop: 900 }, null],
    ['growth under 8 px is not worth a resize', { scrollHeight: 307 }, null],
    ['growth of exactly 8 px is', { scrollHeight: 308 }, 248],
    ['the overflow converts from document to window pixels', { logicalInnerHeight: 240, documentInnerHeight: 480 }, 290],
    ['an empty document counts as 1:1', { documentInnerHeight: 0 }, 340],
    ['an unknown work area leaves only the limit', { windowTop: null, workAreaBottom: null, scrollHeight: 900 }, 500],
    // The feed is squeezed to nothing and the question box runs out of the window below it.
    ['the rest of the panel running out of the window counts too', { scrollHeight: 40, clientHeight: 0, panelOverflow: 70 }, 350],
    ['the panel running out alone is enough to grow', { scrollHeight: 300, panelOverflow: 30 }, 270],
    ['a panel with room to spare does not offset the feed', { panelOverflow: -50 }, 340],
  ])('%s', (_why, change: Partial<GrowthInput>, expected) => {
    expect(growthTarget({ ...base, ...change })).toBe(expected);
  });
});

describe('size tracking', () => {
  const now = 10_000;
  const expected = expectSize([], { width: 460, height: 300 }, now - 1000);
  it.each([
    ['the program’s own size is ignored', { manual: false, automaticHeight: 300 }, { width: 460, height: 301 }, { kind: 'ignore' }],
    [
      'a height the user dragged switches to manual',
      { manual: false, automaticHeight: 300 },
      { width: 460, height: 420 },
      { kind: 'store', state: { manual: true, automaticHeight: 420 }, stored: { w: 460, h: 420, manualH: true } },
    ],
    [
      'a width-only drag keeps the automatic height',
      { manual: false, automaticHeight: 300 },
      { width: 520, height: 303 },
      { kind: 'store', state: { manual: false, automaticHeight: 300 }, stored: { w: 520, h: 303, manualH: false } },
    ],
    [
      'manual stays manual',
      { manual: true, automaticHeight: 420 },
      { width: 500, height: 420.4 },
      { kind: 'store', state: { manual: true, automaticHeight: 420 }, stored: { w: 500, h: 420, manualH: true } },
    ],
  ])('%s', (_why, state, size, decision) => {
    expect(trackSettledSize(state, size, expected, now)).toEqual(decision);
  });

  it('counts a size as the program’s only until its deadline and within 1 px', () => {
    const asked = expectSize([], { width: 180, height: 50 }, 0);
    expect(isExpectedSize(asked, { width: 181, height: 49 }, 1500)).toBe(true);
    expect(isExpectedSize(asked, { width: 180, height: 50 }, 1501)).toBe(false);
    expect(isExpectedSize(asked, { width: 182, height: 50 }, 10)).toBe(false);
    expect(isExpectedSize([], { width: 180, height: 50 }, 10)).toBe(false);
  });

  it('does not take the first step of a two-step growth, reported late, for the user’s height', () => {
    // Growth asked for 289, then 349 before the window had reported 289.
    const asked = expectSize(expectSize([], { width: 460, height: 289 }, 0), { width: 460, height: 349 }, 300);
    expect(trackSettledSize({ manual: false, automaticHeight: 349 }, { width: 460, height: 289 }, asked, 700)).toEqual({
      kind: 'ignore',
    });
    // Sizes past their deadline are dropped as new ones are asked for.
    expect(expectSize(asked, { width: 460, height: 400 }, 1600)).toHaveLength(2);
  });
});

describe('snap-back', () => {
  const min = { width: 350, height: 240 };
  it.each([
    ['the minimum after another size snaps back', min, { width: 460, height: 320 }, false, { kind: 'snap', to: { width: 460, height: 320 } }],
    ['the minimum during a user resize is the user’s', min, { width: 460, height: 320 }, true, { kind: 'record', size: min }],
    ['the minimum with nothing seen before stays', min, null, false, { kind: 'none' }],
    ['any other size is recorded', { width: 400, height: 260 }, min, false, { kind: 'record', size: { width: 400, height: 260 } }],
  ])('%s', (_why, size, lastSeen, resizing, decision) => {
    expect(snapBack(size, lastSeen, resizing)).toEqual(decision);
  });
});

describe('resizing by hand', () => {
  const start = { x: 500, y: 300, width: 460, height: 300 };
  it.each<[string, ResizeDirection, { dx: number; dy: number }, number, object]>([
    ['West 100 px left widens by 100 and keeps the right edge', 'West', { dx: -100, dy: 0 }, 1, { x: 400, y: 300, width: 560, height: 300 }],
    ['East adds the travel', 'East', { dx: 40, dy: 99 }, 1, { x: 500, y: 300, width: 500, height: 300 }],
    ['North keeps the bottom edge', 'North', { dx: 0, dy: -50 }, 1, { x: 500, y: 250, width: 460, height: 350 }],
    ['SouthEast moves both far edges', 'SouthEast', { dx: 10, dy: 20 }, 1, { x: 500, y: 300, width: 470, height: 320 }],
    ['NorthEast', 'NorthEast', { dx: 10, dy: 20 }, 1, { x: 500, y: 320, width: 470, height: 280 }],
    ['never below the minimum, the opposite edge still fixed', 'West', { dx: 300, dy: 0 }, 1, { x: 610, y: 300, width: 350, height: 300 }],
    ['travel converts to window pixels in whole pixels', 'South', { dx: 0, dy: 33 }, 0.5, { x: 500, y: 300, width: 460, height: 317 }],
  ])('%s', (_why, direction, travel, ratio, expected) => {
    expect(handResize(direction, start, travel, ratio)).toEqual(expected);
  });
});

it('converts physical sizes at the scale factor, a broken factor as 1', () => {
  expect(toLogical({ width: 690, height: 360 }, 1.5)).toEqual({ width: 460, height: 240 });
  expect(toLogical({ width: 460, height: 240 }, 0)).toEqual({ width: 460, height: 240 });
});
