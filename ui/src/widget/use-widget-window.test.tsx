import { act, renderHook } from '@testing-library/react';
import type { PointerEvent as ReactPointerEvent } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost, type FakeHost } from '../host/testing';
import { settle } from '../testing';
import { fakeWidgetWindow } from './testing/fake-window';
import { useWidgetWindow } from './use-widget-window';
import { FORCE_JS_RESIZE_KEY } from './widget-window-controller';

// The widget's sizing against a window that behaves like the host's: it clamps to its limits and reports every
// size change back to the page, so the page must tell its own resizes from the user's.

let host: FakeHost;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost({ label: 'widget' });
  localStorage.clear();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  uninstallFakeHost();
  vi.useRealTimers();
  vi.restoreAllMocks();
  localStorage.clear();
});

const stored = () => JSON.parse(localStorage.getItem('widget-expanded-size') ?? 'null');

async function start(options: Parameters<typeof fakeWidgetWindow>[1] = {}) {
  const fake = fakeWidgetWindow(host, options);
  const hook = renderHook(() => useWidgetWindow());
  await settle();
  return { ...fake, hook };
}

async function toggle(hook: { current: ReturnType<typeof useWidgetWindow> }) {
  act(() => hook.current.toggle());
  await settle(20);
}

describe('the widget window', () => {
  it('starts at the remembered manual size, with the maximum cleared and the expanded minimum', async () => {
    localStorage.setItem('widget-expanded-size', JSON.stringify({ w: 380, h: 420, manualH: true }));
    const { win } = await start({ size: { width: 380, height: 420 } });
    const sizing = host.calls.map((c) => c.command).filter((c) => /set_(size|min_size|max_size)/.test(c));
    expect(sizing).toEqual(['window|set_max_size', 'window|set_size', 'window|set_min_size']);
    expect(win.size).toEqual({ width: 380, height: 420 });
    expect(win.max).toBeNull();
    expect(win.min).toEqual({ width: 350, height: 240 });
  });

  it('remembers what the user does to the size, not what the program does', async () => {
    const { resizeTo } = await start();
    await settle(500);
    expect(stored()).toBeNull(); // its own 460 × 240

    resizeTo({ width: 520, height: 242 }); // a drag of the side edge
    await settle(500);
    expect(stored()).toEqual({ w: 520, h: 242, manualH: false });

    resizeTo({ width: 520, height: 420 }); // then of the bottom edge
    await settle(500);
    expect(stored()).toEqual({ w: 520, h: 420, manualH: true });
  });

  it('waits for the resize events to settle before remembering', async () => {
    const { resizeTo } = await start();
    resizeTo({ width: 460, height: 300 });
    await settle(300);
    resizeTo({ width: 460, height: 330 });
    await settle(300);
    expect(stored()).toBeNull();
    await settle(200);
    expect(stored()).toEqual({ w: 460, h: 330, manualH: true });
  });

  it('minimizes to the 180 × 50 pill and expands back to the remembered size', async () => {
    localStorage.setItem('widget-expanded-size', JSON.stringify({ w: 400, h: 380, manualH: true }));
    const { win, hook } = await start();
    await toggle(hook.result);
    expect(hook.result.current).toMatchObject({ minimized: true, bodyShown: false });
    expect(win).toMatchObject({ size: { width: 180, height: 50 }, min: { width: 180, height: 50 }, max: { width: 180, height: 50 } });

    await toggle(hook.result);
    expect(hook.result.current).toMatchObject({ minimized: false, bodyShown: true });
    expect(win).toMatchObject({ size: { width: 400, height: 380 }, min: { width: 350, height: 240 }, max: null });
    expect(win.focused).toBe(1);
    await settle(1000);
    expect(stored()).toEqual({ w: 400, h: 380, manualH: true }); // the program's sizes were never taken for the user's
  });

  it('ends expanded, fully shown, after minimize and expand pressed quickly twice', async () => {
    const { win, hook } = await start();
    const panel = document.createElement('div');
    act(() => hook.result.current.panelRef(panel));
    act(() => {
      hook.result.current.toggle();
      hook.result.current.toggle();
      hook.result.current.toggle();
      hook.result.current.toggle();
    });
    await settle(100);
    expect(hook.result.current).toMatchObject({ minimized: false, bodyShown: true });
    expect(win.size).toEqual({ width: 460, height: 240 });
    expect(panel.style.opacity).toBe('1');
    expect(panel.style.transform).toBe('scale(1)');
  });

  it('snaps back to a size the program set itself', async () => {
    // On X11 a new minimum applied before the window took its new size drops it to that minimum; the size to put
    // back is the one the program had just set (growth, expanding), not an older one.
    const { win, resizeTo } = await start({ size: { width: 400, height: 300 } }); // the page sets 460 × 240
    await settle(2000); // which is no longer expected
    resizeTo({ width: 350, height: 240 });
    await settle();
    expect(win.size).toEqual({ width: 460, height: 240 });
  });

  it('puts the window back when the window manager drops it to the minimum', async () => {
    const { win, resizeTo } = await start();
    resizeTo({ width: 500, height: 320 });
    await settle(500);
    host.calls.length = 0;
    resizeTo({ width: 350, height: 240 });
    await settle();
    expect(host.callsTo('window|set_size')).toEqual([{ width: 500, height: 320 }]);
    expect(win.size).toEqual({ width: 500, height: 320 });
  });

  it('grows with the feed up to its content, once per frame, and not in manual height', async () => {
    let notify: () => void = () => {};
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(callback: () => void) {
          notify = callback;
        }
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    const { win, hook } = await start();
    const feed = document.createElement('div');
    Object.defineProperty(feed, 'scrollHeight', { value: 400, configurable: true });
    Object.defineProperty(feed, 'clientHeight', { value: 300, configurable: true });
    act(() => hook.result.current.feedViewportRef(feed));
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(240);

    act(() => {
      notify();
      notify();
    });
    await settle(50);
    expect(win.sizes.at(-1)).toEqual({ width: 460, height: 340 });
    expect(win.sizes.filter((s) => s.height === 340)).toHaveLength(1);
    await settle(500);
    expect(stored()).toBeNull(); // growth is the program's own

    // The user sets the height: growth stops for good.
    hook.unmount();
    localStorage.setItem('widget-expanded-size', JSON.stringify({ w: 460, h: 300, manualH: true }));
    const again = renderHook(() => useWidgetWindow());
    await settle();
    act(() => again.result.current.feedViewportRef(feed));
    const before = win.sizes.length;
    act(() => notify());
    await settle(50);
    expect(win.sizes.length).toBe(before);
  });

  it('resizes by hand when asked to: the West handle dragged 100 px left widens by 100 and keeps the right edge', async () => {
    localStorage.setItem(FORCE_JS_RESIZE_KEY, '1');
    const { win, hook } = await start({ position: { x: 300, y: 40 } });
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(240);
    const handle = document.createElement('div');
    const press = {
      button: 0,
      screenX: 310,
      screenY: 100,
      pointerId: 1,
      currentTarget: handle,
      preventDefault: () => {},
    } as unknown as ReactPointerEvent<HTMLElement>;
    act(() => hook.result.current.startResize('West', press));
    await settle();
    expect(host.callsTo('window|start_resize_dragging')).toEqual([]);
    window.dispatchEvent(new MouseEvent('pointermove', { screenX: 210, screenY: 100 }));
    await settle(20);
    window.dispatchEvent(new MouseEvent('pointerup'));
    await settle();
    expect(win.position).toEqual({ x: 200, y: 40 });
    expect(win.size).toEqual({ width: 560, height: 240 });
  });

  it('falls back to resizing by hand when the window system refuses a native resize', async () => {
    const { win, hook } = await start();
    win.nativeResize = false;
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(240);
    const press = {
      button: 0,
      screenX: 0,
      screenY: 0,
      pointerId: 1,
      currentTarget: document.createElement('div'),
      preventDefault: () => {},
    } as unknown as ReactPointerEvent<HTMLElement>;
    act(() => hook.result.current.startResize('SouthEast', press));
    await settle();
    expect(host.callsTo('window|start_resize_dragging')).toEqual([{ direction: 'SouthEast' }]);
    window.dispatchEvent(new MouseEvent('pointermove', { screenX: 40, screenY: 60 }));
    await settle(20);
    expect(win.size).toEqual({ width: 500, height: 300 });
  });
});
