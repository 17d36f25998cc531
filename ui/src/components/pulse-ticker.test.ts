import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { onEverySecond, PULSE_STEP_MS, registerPulse } from './pulse-ticker';

function setVisibility(state: 'visible' | 'hidden') {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}

function dot(): HTMLElement {
  return document.body.appendChild(document.createElement('span'));
}

describe('the shared pulse clock', () => {
  const realMatchMedia = window.matchMedia;
  beforeEach(() => {
    vi.useFakeTimers();
    setVisibility('visible');
  });
  afterEach(() => {
    vi.useRealTimers();
    window.matchMedia = realMatchMedia;
    document.body.innerHTML = '';
  });

  it('steps every registered element together through the beat, and stops the clock with the last one', () => {
    const a = dot();
    const b = dot();
    const offA = registerPulse(a);
    vi.advanceTimersByTime(PULSE_STEP_MS);
    const offB = registerPulse(b);
    // A late joiner picks up the current step rather than starting a beat of its own.
    expect([a.dataset.pulse, b.dataset.pulse]).toEqual(['1', '1']);
    const seen = [];
    for (let i = 0; i < 4; i++) {
      vi.advanceTimersByTime(PULSE_STEP_MS);
      seen.push(a.dataset.pulse);
    }
    expect(seen).toEqual(['2', '3', '0', '1']);
    expect(b.dataset.pulse).toBe('1');

    offA();
    expect(a.dataset.pulse).toBeUndefined();
    offB();
    // Nothing left to pulse: no timer keeps waking the page.
    expect(vi.getTimerCount()).toBe(0);
  });

  it('rests while the page is hidden and carries on when it shows again', () => {
    const a = dot();
    const off = registerPulse(a);
    vi.advanceTimersByTime(PULSE_STEP_MS * 2);
    setVisibility('hidden');
    expect(a.dataset.pulse).toBe('0');
    expect(vi.getTimerCount()).toBe(0);
    setVisibility('visible');
    vi.advanceTimersByTime(PULSE_STEP_MS);
    expect(a.dataset.pulse).toBe('1');
    off();
  });

  it('never starts under reduced motion, and stops when the user asks for it', () => {
    let reduce = true;
    const listeners: Array<() => void> = [];
    window.matchMedia = ((query: string) => ({
      get matches() {
        return reduce && query.includes('reduce');
      },
      addEventListener: (_: string, fn: () => void) => listeners.push(fn),
      removeEventListener: () => {},
    })) as unknown as typeof window.matchMedia;

    const a = dot();
    const off = registerPulse(a);
    vi.advanceTimersByTime(PULSE_STEP_MS * 3);
    expect(a.dataset.pulse).toBe('0');
    expect(vi.getTimerCount()).toBe(0);

    reduce = false;
    listeners.forEach((fn) => fn());
    vi.advanceTimersByTime(PULSE_STEP_MS);
    expect(a.dataset.pulse).toBe('1');

    reduce = true;
    listeners.forEach((fn) => fn());
    expect(a.dataset.pulse).toBe('0');
    expect(vi.getTimerCount()).toBe(0);
    off();
  });

  it('steps on whole seconds of the wall clock, in the same tick as the page clock, so one frame draws both', () => {
    vi.setSystemTime(new Date('2026-03-02T10:00:00.300Z'));
    const a = dot();
    const off = registerPulse(a);
    const ticks: Array<[number, string | undefined]> = [];
    const offClock = onEverySecond(() => ticks.push([Date.now() % 1000, a.dataset.pulse]));
    vi.advanceTimersByTime(699);
    expect(ticks).toEqual([]);
    vi.advanceTimersByTime(1 + 2000);
    expect(ticks).toEqual([
      [0, '1'],
      [0, '2'],
      [0, '3'],
    ]);
    off();
    // The clock goes on without any pulse; with neither, no timer is left.
    vi.advanceTimersByTime(1000);
    expect(ticks).toHaveLength(4);
    offClock();
    expect(vi.getTimerCount()).toBe(0);
  });
});
