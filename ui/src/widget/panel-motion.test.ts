import { springSamples, UNFOLD_SPRING } from './panel-motion';

describe('the unfolding spring', () => {
  it('starts at the pill’s scale, settles on 1 within half a second and barely overshoots', () => {
    const { values, durationMs } = springSamples(0.39, 1, UNFOLD_SPRING);
    expect(values[0]).toBe(0.39);
    expect(values.at(-1)).toBe(1);
    expect(durationMs).toBeGreaterThan(150);
    expect(durationMs).toBeLessThan(500);
    expect(Math.max(...values)).toBeLessThan(1.01);
    // It moves towards the target from the first frame, fastest early on.
    expect(values[1]).toBeGreaterThan(0.39);
    expect(values[3] - values[2]).toBeGreaterThan(values.at(-3)! - values.at(-4)!);
  });

  it.each([
    ['a spring without damping stops at two seconds', { stiffness: 420, damping: 0, mass: 0.9 }, 2000],
    ['no distance takes one frame', UNFOLD_SPRING, 1000 / 60],
  ])('%s', (_why, spring, longest) => {
    const from = spring === UNFOLD_SPRING ? 1 : 0.5;
    const { values, durationMs } = springSamples(from, 1, spring);
    expect(durationMs).toBeLessThanOrEqual(longest + 1e-9);
    expect(values.at(-1)).toBe(1);
  });
});
