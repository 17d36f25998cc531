import { describe, expect, it } from 'vitest';
import { type RetargetDecision, type RetargetRequest, retargetDecision } from './retarget';

describe('re-targeting the widget', () => {
  it.each<[string, Omit<RetargetRequest, 'current'>, RetargetDecision]>([
    ['a meeting starting during a live call is only offered', { target: 'b', automatic: true, currentLive: true }, 'offer'],
    ['a meeting starting after the call ended is followed', { target: 'b', automatic: true, currentLive: false }, 'follow'],
    ["the seller's own open is followed, live call or not", { target: 'b', automatic: false, currentLive: true }, 'follow'],
    ['the same meeting again changes nothing', { target: 'a', automatic: true, currentLive: true }, 'stay'],
  ])('%s', (_, request, expected) => {
    expect(retargetDecision({ current: 'a', ...request })).toBe(expected);
  });
});
