import { describe, expect, it, vi } from 'vitest';
import { Player } from './player';

/** A media element whose time, duration and paused state a test sets, firing the events a browser would. */
function fakeMedia(durationS = 120, { seekingLater = false } = {}) {
  const element = document.createElement('audio');
  let time = 0;
  let paused = true;
  Object.defineProperty(element, 'duration', { configurable: true, get: () => durationS });
  Object.defineProperty(element, 'paused', { configurable: true, get: () => paused });
  Object.defineProperty(element, 'currentTime', {
    configurable: true,
    get: () => time,
    set: (v: number) => {
      time = v;
      // A browser queues the event; the position reads back at once.
      if (seekingLater) queueMicrotask(() => element.dispatchEvent(new Event('seeking')));
      else element.dispatchEvent(new Event('seeking'));
    },
  });
  element.play = vi.fn(() => {
    paused = false;
    element.dispatchEvent(new Event('play'));
    return Promise.resolve();
  });
  element.pause = vi.fn(() => {
    paused = true;
    element.dispatchEvent(new Event('pause'));
  });
  const tick = (seconds: number) => {
    time = seconds;
    element.dispatchEvent(new Event('timeupdate'));
  };
  return { element, tick };
}

describe('Player', () => {
  it('passes on time updates of 250 ms or more, and every seek', () => {
    const player = new Player();
    const { element, tick } = fakeMedia();
    player.attach(element);
    expect(player.getState()).toEqual({ currentMs: 0, durationMs: 120_000, playing: false, ready: true });

    tick(0.249);
    expect(player.getState().currentMs).toBe(0);
    tick(0.25);
    expect(player.getState().currentMs).toBe(250);
    player.seek(300);
    expect(player.getState().currentMs).toBe(300);
    player.seek(-5_000);
    expect(element.currentTime).toBe(0);
  });

  it('shows a seek at once, before the element announces it', async () => {
    const player = new Player();
    const { element } = fakeMedia(120, { seekingLater: true });
    player.attach(element);
    const seen: number[] = [];
    player.subscribe(() => seen.push(player.getState().currentMs));
    player.seekBy(5_000);
    expect(player.getState().currentMs).toBe(5_000);
    player.seek(119_500);
    player.seekBy(5_000);
    expect(player.getState().currentMs).toBe(120_000);
    await Promise.resolve();
    // The events that follow bring nothing new: no second redraw per seek.
    expect(seen).toEqual([5_000, 119_500, 120_000]);
  });

  it('follows play and pause, and detaching stops listening and resets', () => {
    const player = new Player();
    const { element, tick } = fakeMedia();
    player.attach(element);
    player.togglePlay();
    expect(player.getState().playing).toBe(true);
    player.togglePlay();
    expect(player.getState().playing).toBe(false);

    player.attach(null);
    tick(50);
    expect(player.getState()).toEqual({ currentMs: 0, durationMs: null, playing: false, ready: false });
    player.seek(10_000);
    expect(element.currentTime).toBe(50);
  });

  it('moves its listeners to a new element', () => {
    const player = new Player();
    const first = fakeMedia();
    const second = fakeMedia(Number.POSITIVE_INFINITY);
    player.attach(first.element);
    player.attach(second.element);
    expect(player.getState().durationMs).toBeNull();
    first.tick(30);
    expect(player.getState().currentMs).toBe(0);
    second.tick(30);
    expect(player.getState().currentMs).toBe(30_000);
  });
});
