import { describe, expect, it } from 'vitest';
import type { CoachingTurn } from '../../../coaching';
import type { AnchoredTip } from '../../logic/types';
import { dockTip, FOLLOW_LATEST, focusTip, nextTip, previousTip, tipPosition, tipsByAnchor, type TipCursor } from './tips';

const tip = (id: string, at: string, anchor?: number, over: Partial<CoachingTurn> = {}): CoachingTurn => ({
  id,
  hint: `tip ${id}`,
  source: 'auto',
  transcriptAnchorSeq: anchor,
  createdAt: `2026-03-02T10:00:${at}Z`,
  ...over,
});

it('shows the newest tip of an anchor shared by several', () => {
  const tips = [tip('a', '10', 4), tip('b', '20', 4)] as AnchoredTip[];
  expect(tipsByAnchor(tips).get(4)?.id).toBe('b');
});

describe('the tip navigator', () => {
  const tips = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];

  it('steps back from the latest and returns to following it', () => {
    let cursor: TipCursor = FOLLOW_LATEST;
    cursor = previousTip(cursor, 3);
    cursor = previousTip(cursor, 3);
    expect(tipPosition(cursor, 3)).toMatchObject({ position: 1, total: 3, isLatest: false, canPrevious: false, canNext: true });
    cursor = previousTip(cursor, 3);
    expect(tipPosition(cursor, 3).position).toBe(1);
    cursor = nextTip(cursor, 3);
    cursor = nextTip(cursor, 3);
    expect(cursor).toEqual(FOLLOW_LATEST);
    expect(tipPosition(cursor, 3)).toMatchObject({ position: 3, isLatest: true, canNext: false });
    // Following, a new tip becomes the current one.
    expect(tipPosition(cursor, 4).position).toBe(4);
  });

  it('keeps a chosen tip while new tips arrive and clamps it when the list shrinks', () => {
    const chosen: TipCursor = { mode: 'chosen', index: 1 };
    expect(tipPosition(chosen, 10)).toMatchObject({ position: 2, isLatest: false });
    expect(tipPosition({ mode: 'chosen', index: 7 }, 3)).toMatchObject({ position: 3, isLatest: true });
    expect(tipPosition(FOLLOW_LATEST, 0)).toMatchObject({ index: -1, position: 0, total: 0, isLatest: true, canPrevious: false, canNext: false });
  });

  it('focuses a tip by id; the last one means following; an unknown id changes nothing', () => {
    expect(focusTip(FOLLOW_LATEST, tips, 'a')).toEqual({ mode: 'chosen', index: 0 });
    expect(focusTip({ mode: 'chosen', index: 0 }, tips, 'c')).toEqual(FOLLOW_LATEST);
    const cursor: TipCursor = { mode: 'chosen', index: 1 };
    expect(focusTip(cursor, tips, 'zzz')).toBe(cursor);
  });
});

describe('the tip the dock shows', () => {
  const tips = [tip('auto-g1-2', '10', 2), tip('auto-g2-5', '20', 5)].map((t) => t as typeof t & { transcriptAnchorSeq: number });
  const streamed = (turnId: string) => ({ tip: { id: `streaming-${turnId}` }, turnId });
  const shown = (cursor: TipCursor, streaming: ReturnType<typeof streamed> | null) => dockTip(cursor, tips, streaming)?.id;

  it.each<[string, TipCursor, ReturnType<typeof streamed> | null, string | undefined]>([
    ['following, nothing being written: the latest', FOLLOW_LATEST, null, 'auto-g2-5'],
    ['following, a new tip being written: that one', FOLLOW_LATEST, streamed('auto-g3-9'), 'streaming-auto-g3-9'],
    // The finished tip's streamed form outlives its turn: the list's copy is the one to show.
    ['following, the written tip finished: its finished turn', FOLLOW_LATEST, streamed('auto-g2-5'), 'auto-g2-5'],
    ['an earlier tip chosen after the written one finished', { mode: 'chosen', index: 0 }, streamed('auto-g2-5'), 'auto-g1-2'],
    ['an earlier tip chosen while one is being written', { mode: 'chosen', index: 0 }, streamed('auto-g3-9'), 'auto-g1-2'],
  ])('%s', (_why, cursor, streaming, id) => {
    expect(shown(cursor, streaming)).toBe(id);
  });

  it('changes the tip on every Previous and Next, also with a finished streamed tip kept', () => {
    const streaming = streamed('auto-g2-5');
    let cursor: TipCursor = FOLLOW_LATEST;
    const seen = [shown(cursor, streaming)];
    cursor = previousTip(cursor, tips.length);
    seen.push(shown(cursor, streaming));
    cursor = nextTip(cursor, tips.length);
    seen.push(shown(cursor, streaming));
    expect(seen).toEqual(['auto-g2-5', 'auto-g1-2', 'auto-g2-5']);
  });
});
