import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useHostEvent } from '../host';
import { currentWindow, type HostWindow } from '../host';
import { parseStoredSize, storedManualHeight, WIDGET_INITIAL_HEIGHT, WIDGET_SIZE_KEY } from '../components';
import {
  MIN_EXPANDED_SIZE,
  MINIMIZED_SIZE,
  RESIZE_HOLD_MS,
  RESIZE_RELEASE_MS,
  SIZE_TRACKING_DELAY_MS,
  documentRatio,
  expandedSizeToApply,
  expectSize,
  growthTarget,
  handResize,
  isExpectedSize,
  snapBack,
  toLogical,
  trackSettledSize,
  type ExpectedSizes,
  type Rect,
  type ResizeDirection,
  type Size,
} from './logic/sizing';
import { collapsePanel, placePanel, unfoldPanel } from './panel-motion';

/** Browser-storage key that makes the resize handles resize by hand instead of asking for a native drag. */
export const FORCE_JS_RESIZE_KEY = 'widgetForceJsResize';

function readStorage(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStorage(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // A full or refused storage only loses the remembered size.
  }
}

export interface WidgetWindow {
  /** The pill is showing. */
  minimized: boolean;
  /** The panel below the bar is rendered. */
  bodyShown: boolean;
  toggle: () => void;
  /** Give to the panel: it is what minimize and expand animate. */
  panelRef: (element: HTMLElement | null) => void;
  /** Give to the feed's scroll viewport and its content: their size changes drive automatic growth. */
  feedViewportRef: (element: HTMLElement | null) => void;
  feedContentRef: (element: HTMLElement | null) => void;
  /** Starts a native window drag (the top bar). */
  startMove: () => void;
  /** A press on a resize handle. */
  startResize: (direction: ResizeDirection, event: ReactPointerEvent<HTMLElement>) => void;
}

export interface WidgetWindowOptions {
  /** The window to size; the calling one by default (tests pass a fake). */
  window?: HostWindow;
  now?: () => number;
}

/**
 * Everything the widget does with its own window: the size it starts and expands at, minimize to the pill and
 * back, growth with its content, remembering the size the user gives it, snap-back and the resize handles.
 *
 * Three guards keep these from fighting: a transition counter (a stale minimize or expand stops), the expected
 * programmatic size (the program's own resizes are not taken for the user's) and the user-resize deadline (growth
 * waits while the user drags).
 */
export function useWidgetWindow(options: WidgetWindowOptions = {}): WidgetWindow {
  const win = useRef(options.window ?? currentWindow()).current;
  const now = useRef(options.now ?? Date.now).current;

  const [minimized, setMinimized] = useState(false);
  const [bodyShown, setBodyShown] = useState(true);

  const state = useRef({
    automaticHeight: WIDGET_INITIAL_HEIGHT,
    manual: null as boolean | null,
    expected: [] as ExpectedSizes,
    userResizeUntil: 0,
    isMinimized: false,
    isTransitioning: false,
    transition: 0,
    lastExpanded: null as Size | null,
    scale: 1,
    alive: true,
    /** The pose a panel mounting during an expand starts from, so it never flashes open before it unfolds. */
    mountPose: null as { opacity: number; scale: number } | null,
  }).current;
  const panel = useRef<HTMLElement | null>(null);

  const manualMode = useCallback((): boolean => {
    if (state.manual === null) state.manual = storedManualHeight(parseStoredSize(readStorage(WIDGET_SIZE_KEY)));
    return state.manual;
  }, [state]);

  const expandedSize = useCallback(
    (): Size => expandedSizeToApply(parseStoredSize(readStorage(WIDGET_SIZE_KEY)), manualMode(), state.automaticHeight),
    [manualMode, state],
  );

  const expect = useCallback((size: Size) => {
    state.expected = expectSize(state.expected, size, now());
  }, [now, state]);

  const userResizing = useCallback(() => now() < state.userResizeUntil, [now, state]);

  const applyExpandedSize = useCallback(async () => {
    const size = expandedSize();
    await win.setMaxSize(null);
    expect(size);
    // What to snap back to should the window system drop the window to its minimum meanwhile; its own report of
    // this size may come late, after such a drop.
    state.lastExpanded = size;
    await win.setSize(size.width, size.height);
    await win.setMinSize(MIN_EXPANDED_SIZE);
  }, [expandedSize, expect, state, win]);

  // --- start: the expanded size, and the scale factor sizes are converted with ---
  useEffect(() => {
    state.alive = true;
    win
      .scaleFactor()
      .then((scale) => {
        if (Number.isFinite(scale) && scale > 0) state.scale = scale;
      })
      .catch(() => undefined);
    applyExpandedSize().catch((error: unknown) => console.warn('[widget] could not size the window:', error));
    return () => {
      state.alive = false;
    };
  }, [applyExpandedSize, state, win]);

  useHostEvent('window:scale-changed', (payload) => {
    if (payload && Number.isFinite(payload.scaleFactor) && payload.scaleFactor > 0) state.scale = payload.scaleFactor;
  });

  // --- resize events: snap-back at once, size tracking once they settle ---
  const trackingTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const trackSize = useCallback(async () => {
    if (state.isMinimized || state.isTransitioning) return;
    try {
      const physical = await win.innerPhysicalSize();
      if (!state.alive || state.isMinimized || state.isTransitioning) return;
      const size = toLogical(physical, state.scale);
      const decision = trackSettledSize(
        { manual: manualMode(), automaticHeight: state.automaticHeight },
        size,
        state.expected,
        now(),
      );
      if (decision.kind === 'ignore') return;
      state.manual = decision.state.manual;
      state.automaticHeight = decision.state.automaticHeight;
      writeStorage(WIDGET_SIZE_KEY, JSON.stringify(decision.stored));
    } catch {
      // A window that cannot be read now is read again at its next resize.
    }
  }, [manualMode, now, state, win]);

  useHostEvent('window:resized', (payload) => {
    if (!payload) return;
    if (!state.isMinimized && !state.isTransitioning) {
      const size = toLogical(payload, state.scale);
      if (isExpectedSize(state.expected, size, now())) {
        // The program's own sizes (growth above all) are expanded sizes too: snapping back to an older one would
        // undo them. Seen on X11, where a new minimum applied before the window took its new size resizes it to
        // that minimum.
        state.lastExpanded = size;
      } else {
        const decision = snapBack(size, state.lastExpanded, userResizing());
        if (decision.kind === 'record') state.lastExpanded = decision.size;
        if (decision.kind === 'snap') {
          expect(decision.to);
          win.setSize(decision.to.width, decision.to.height).catch(() => undefined);
        }
      }
    }
    if (trackingTimer.current) clearTimeout(trackingTimer.current);
    trackingTimer.current = setTimeout(() => void trackSize(), SIZE_TRACKING_DELAY_MS);
  });
  useEffect(
    () => () => {
      if (trackingTimer.current) clearTimeout(trackingTimer.current);
    },
    [],
  );

  // --- automatic growth, one computation at a time, coalesced per animation frame ---
  const feedViewport = useRef<HTMLElement | null>(null);
  const growth = useRef({ running: false, again: false, frame: 0 }).current;
  const grow = useCallback(async () => {
    const viewport = feedViewport.current;
    if (!viewport || manualMode() || state.isMinimized || state.isTransitioning || userResizing()) return;
    // How far the panel's last section reaches past the panel's padding: the scroll height does not tell, since
    // content that runs into the padding is not overflow to the engine.
    const panelOverflow = () => {
      const element = panel.current;
      if (!element) return 0;
      let bottom = -Infinity;
      for (const child of element.children) bottom = Math.max(bottom, child.getBoundingClientRect().bottom);
      if (!Number.isFinite(bottom)) return 0;
      const padding = parseFloat(getComputedStyle(element).paddingBottom) || 0;
      return bottom + padding - element.getBoundingClientRect().bottom;
    };
    if (viewport.scrollHeight - viewport.clientHeight <= 0 && panelOverflow() <= 0) return;
    const scale = await win.scaleFactor().catch(() => state.scale);
    const [inner, position, monitor] = await Promise.all([
      win.innerPhysicalSize(),
      win.outerPhysicalPosition().catch(() => null),
      win.currentMonitor().catch(() => null),
    ]);
    if (!state.alive || state.isMinimized || state.isTransitioning || userResizing()) return;
    const current = toLogical(inner, scale);
    const monitorScale = monitor && monitor.scaleFactor > 0 ? monitor.scaleFactor : scale;
    const target = growthTarget({
      scrollHeight: viewport.scrollHeight,
      clientHeight: viewport.clientHeight,
      panelOverflow: panelOverflow(),
      logicalInnerHeight: current.height,
      documentInnerHeight: window.innerHeight,
      currentHeight: current.height,
      windowTop: position ? position.y / scale : null,
      workAreaBottom: monitor ? (monitor.workArea.position.y + monitor.workArea.size.height) / monitorScale : null,
    });
    if (target === null) return;
    state.automaticHeight = target;
    expect({ width: current.width, height: target });
    state.lastExpanded = { width: current.width, height: target };
    await win.setSize(current.width, target);
  }, [expect, manualMode, state, userResizing, win]);

  const requestGrowth = useCallback(() => {
    if (growth.running) {
      growth.again = true;
      return;
    }
    if (growth.frame) return;
    growth.frame = requestAnimationFrame(() => {
      growth.frame = 0;
      growth.running = true;
      grow()
        .catch(() => undefined)
        .finally(() => {
          growth.running = false;
          if (growth.again && state.alive) {
            growth.again = false;
            requestGrowth();
          }
        });
    });
  }, [grow, growth, state]);

  const observer = useRef<ResizeObserver | null>(null);
  const observed = useRef(new Set<HTMLElement>());
  useEffect(() => {
    if (typeof ResizeObserver === 'undefined') return undefined;
    const o = new ResizeObserver(() => requestGrowth());
    observer.current = o;
    observed.current.forEach((element) => o.observe(element));
    return () => {
      o.disconnect();
      observer.current = null;
      if (growth.frame) cancelAnimationFrame(growth.frame);
      growth.frame = 0;
    };
  }, [growth, requestGrowth]);

  const observe = useCallback((slot: { current: HTMLElement | null } | null) => {
    return (element: HTMLElement | null) => {
      const previous = slot?.current ?? null;
      if (previous && previous !== element) {
        observed.current.delete(previous);
        observer.current?.unobserve(previous);
      }
      if (slot) slot.current = element;
      if (element) {
        observed.current.add(element);
        observer.current?.observe(element);
      }
    };
  }, []);
  const feedContent = useRef<HTMLElement | null>(null);
  const feedViewportRef = useRef(observe(feedViewport)).current;
  const feedContentRef = useRef(observe(feedContent)).current;

  // --- minimize and expand ---
  const collapsedPose = useCallback(
    () => ({ opacity: 0, scale: MINIMIZED_SIZE.width / expandedSize().width }),
    [expandedSize],
  );

  const minimize = useCallback(async () => {
    const mine = ++state.transition;
    state.isMinimized = true;
    state.isTransitioning = true;
    await collapsePanel(panel.current, collapsedPose());
    if (mine !== state.transition || !state.alive) return;
    setBodyShown(false);
    setMinimized(true);
    expect(MINIMIZED_SIZE);
    await win.setMinSize(MINIMIZED_SIZE);
    await win.setMaxSize(MINIMIZED_SIZE);
    await win.setSize(MINIMIZED_SIZE.width, MINIMIZED_SIZE.height);
    if (mine === state.transition) state.isTransitioning = false;
  }, [collapsedPose, expect, state, win]);

  const expand = useCallback(async () => {
    const mine = ++state.transition;
    state.isMinimized = false;
    state.isTransitioning = true;
    const pose = collapsedPose();
    await applyExpandedSize();
    if (mine !== state.transition || !state.alive) return;
    state.mountPose = pose;
    placePanel(panel.current, pose);
    setMinimized(false);
    setBodyShown(true);
    await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
    if (mine !== state.transition || !state.alive) return;
    state.mountPose = null;
    state.isTransitioning = false;
    // Content that arrived while minimized may need more room than the size expanded to.
    requestGrowth();
    win.setFocus().catch(() => undefined);
    await unfoldPanel(panel.current);
  }, [applyExpandedSize, collapsedPose, requestGrowth, state, win]);

  const toggle = useCallback(() => {
    const step = state.isMinimized ? expand() : minimize();
    step.catch((error: unknown) => console.warn('[widget] could not change the window:', error));
  }, [expand, minimize, state]);

  // The panel's sections (the tip, the buyers, the quick questions, the box) change size too, and come and go; once
  // the feed has given up all its room, only they tell that the window is too short.
  const sections = useRef<MutationObserver | null>(null);
  const observeSections = useRef(observe(null)).current;
  const panelRef = useCallback(
    (element: HTMLElement | null) => {
      sections.current?.disconnect();
      sections.current = null;
      panel.current = element;
      if (element && state.mountPose) placePanel(element, state.mountPose);
      if (!element || typeof MutationObserver === 'undefined') return;
      const follow = () => {
        for (const child of element.children) observeSections(child as HTMLElement);
        requestGrowth();
      };
      follow();
      sections.current = new MutationObserver(follow);
      sections.current.observe(element, { childList: true });
    },
    [observeSections, requestGrowth, state],
  );

  // --- moving and resizing by hand ---
  const startMove = useCallback(() => {
    win.startDragging().catch((error: unknown) => console.warn('[widget] the window system refused a drag:', error));
  }, [win]);

  const resizeByHand = useCallback(
    async (direction: ResizeDirection, press: { x: number; y: number }, target: HTMLElement, pointerId: number) => {
      const scale = await win.scaleFactor().catch(() => state.scale);
      const [inner, outer] = await Promise.all([win.innerPhysicalSize(), win.outerPhysicalPosition()]);
      const size = toLogical(inner, scale);
      const start: Rect = { x: Math.round(outer.x / scale), y: Math.round(outer.y / scale), ...size };
      const ratio = documentRatio(size.height, window.innerHeight);
      let applied: Rect = start;
      let pending: Rect | null = null;
      let frame = 0;
      try {
        target.setPointerCapture(pointerId);
      } catch {
        // Without capture the moves over the page still arrive.
      }
      const apply = () => {
        frame = 0;
        const next = pending;
        pending = null;
        if (!next) return;
        if (next.x !== applied.x || next.y !== applied.y) win.setPosition(next.x, next.y).catch(() => undefined);
        win.setSize(next.width, next.height).catch(() => undefined);
        applied = next;
        state.userResizeUntil = now() + RESIZE_HOLD_MS;
      };
      const move = (event: PointerEvent) => {
        pending = handResize(direction, start, { dx: event.screenX - press.x, dy: event.screenY - press.y }, ratio);
        if (!frame) frame = requestAnimationFrame(apply);
      };
      const release = () => {
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', release);
        if (frame) cancelAnimationFrame(frame);
        frame = 0;
        pending = null;
        state.userResizeUntil = now() + RESIZE_RELEASE_MS;
      };
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', release);
    },
    [now, state, win],
  );

  const startResize = useCallback(
    (direction: ResizeDirection, event: ReactPointerEvent<HTMLElement>) => {
      if (event.button !== 0) return;
      event.preventDefault();
      state.userResizeUntil = now() + RESIZE_HOLD_MS;
      window.addEventListener(
        'pointerup',
        () => {
          state.userResizeUntil = now() + RESIZE_RELEASE_MS;
        },
        { once: true },
      );
      const press = { x: event.screenX, y: event.screenY };
      const target = event.currentTarget;
      const pointerId = event.pointerId;
      const byHand = () =>
        resizeByHand(direction, press, target, pointerId).catch((error: unknown) =>
          console.warn('[widget] could not resize the window:', error),
        );
      if (readStorage(FORCE_JS_RESIZE_KEY) === '1') {
        void byHand();
        return;
      }
      win.startResizeDragging(direction).catch(() => void byHand());
    },
    [now, resizeByHand, state, win],
  );

  return { minimized, bodyShown, toggle, panelRef, feedViewportRef, feedContentRef, startMove, startResize };
}
