import type { PointerEvent as ReactPointerEvent } from 'react';
import type { HostWindow } from '../host';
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

/** What the page draws from the window's state. */
export interface WidgetWindowView {
  /** The pill is showing. */
  minimized: boolean;
  /** The panel below the bar is rendered. */
  bodyShown: boolean;
}

/**
 * Everything the widget does with its own window: the size it starts and expands at, minimize to the pill and
 * back, growth with its content, remembering the size the user gives it, snap-back and the resize handles.
 *
 * Three guards keep these from fighting: a transition counter (a stale minimize or expand stops), the expected
 * programmatic size (the program's own resizes are not taken for the user's) and the user-resize deadline (growth
 * waits while the user drags). A fourth fences it against re-targeting: the host points an open widget at another
 * meeting by rebuilding its page, so a controller stopped by `stop()` makes no host call after its pending waits,
 * and the new page's controller alone sizes the window.
 */
export class WidgetWindowController {
  private view: WidgetWindowView = { minimized: false, bodyShown: true };
  private readonly listeners = new Set<() => void>();

  private automaticHeight = WIDGET_INITIAL_HEIGHT;
  private manual: boolean | null = null;
  private expected: ExpectedSizes = [];
  private userResizeUntil = 0;
  private isMinimized = false;
  private isTransitioning = false;
  private transition = 0;
  private lastExpanded: Size | null = null;
  private scale = 1;
  private alive = false;
  /** The pose a panel mounting during an expand starts from, so it never flashes open before it unfolds. */
  private mountPose: { opacity: number; scale: number } | null = null;

  private panel: HTMLElement | null = null;
  private feedViewport: HTMLElement | null = null;
  private feedContent: HTMLElement | null = null;
  private trackingTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly growth = { running: false, again: false, frame: 0 };
  private observer: ResizeObserver | null = null;
  private readonly observed = new Set<HTMLElement>();
  private sections: MutationObserver | null = null;

  constructor(
    private readonly win: HostWindow,
    private readonly now: () => number = Date.now,
  ) {}

  // --- the view, for useSyncExternalStore ---

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): WidgetWindowView => this.view;

  private setView(patch: Partial<WidgetWindowView>): void {
    const next = { ...this.view, ...patch };
    if (next.minimized === this.view.minimized && next.bodyShown === this.view.bodyShown) return;
    this.view = next;
    this.listeners.forEach((listener) => listener());
  }

  // --- start and stop: the expanded size, the scale factor sizes are converted with, the growth observer ---

  start(): void {
    this.alive = true;
    this.win
      .scaleFactor()
      .then((scale) => {
        if (Number.isFinite(scale) && scale > 0) this.scale = scale;
      })
      .catch(() => undefined);
    this.applyExpandedSize().catch((error: unknown) => console.warn('[widget] could not size the window:', error));
    if (typeof ResizeObserver !== 'undefined') {
      const o = new ResizeObserver(() => this.requestGrowth());
      this.observer = o;
      this.observed.forEach((element) => o.observe(element));
    }
  }

  stop(): void {
    this.alive = false;
    if (this.trackingTimer) clearTimeout(this.trackingTimer);
    this.trackingTimer = null;
    this.observer?.disconnect();
    this.observer = null;
    if (this.growth.frame) cancelAnimationFrame(this.growth.frame);
    this.growth.frame = 0;
  }

  private manualMode(): boolean {
    if (this.manual === null) this.manual = storedManualHeight(parseStoredSize(readStorage(WIDGET_SIZE_KEY)));
    return this.manual;
  }

  private expandedSize(): Size {
    return expandedSizeToApply(parseStoredSize(readStorage(WIDGET_SIZE_KEY)), this.manualMode(), this.automaticHeight);
  }

  private expect(size: Size): void {
    this.expected = expectSize(this.expected, size, this.now());
  }

  private userResizing(): boolean {
    return this.now() < this.userResizeUntil;
  }

  private async applyExpandedSize(): Promise<void> {
    const size = this.expandedSize();
    await this.win.setMaxSize(null);
    if (!this.alive) return;
    this.expect(size);
    // What to snap back to should the window system drop the window to its minimum meanwhile; its own report of
    // this size may come late, after such a drop.
    this.lastExpanded = size;
    await this.win.setSize(size.width, size.height);
    if (this.alive) await this.win.setMinSize(MIN_EXPANDED_SIZE);
  }

  // --- host events: the scale factor, and resizes (snap-back at once, size tracking once they settle) ---

  scaleChanged(scaleFactor: number): void {
    if (Number.isFinite(scaleFactor) && scaleFactor > 0) this.scale = scaleFactor;
  }

  resized(physical: Size): void {
    if (!this.isMinimized && !this.isTransitioning) {
      const size = toLogical(physical, this.scale);
      if (isExpectedSize(this.expected, size, this.now())) {
        // The program's own sizes (growth above all) are expanded sizes too: snapping back to an older one would
        // undo them. Seen on X11, where a new minimum applied before the window took its new size resizes it to
        // that minimum.
        this.lastExpanded = size;
      } else {
        const decision = snapBack(size, this.lastExpanded, this.userResizing());
        if (decision.kind === 'record') this.lastExpanded = decision.size;
        if (decision.kind === 'snap') {
          this.expect(decision.to);
          this.win.setSize(decision.to.width, decision.to.height).catch(() => undefined);
        }
      }
    }
    if (this.trackingTimer) clearTimeout(this.trackingTimer);
    this.trackingTimer = setTimeout(() => void this.trackSize(), SIZE_TRACKING_DELAY_MS);
  }

  private async trackSize(): Promise<void> {
    if (this.isMinimized || this.isTransitioning) return;
    try {
      const physical = await this.win.innerPhysicalSize();
      if (!this.alive || this.isMinimized || this.isTransitioning) return;
      const size = toLogical(physical, this.scale);
      const decision = trackSettledSize(
        { manual: this.manualMode(), automaticHeight: this.automaticHeight },
        size,
        this.expected,
        this.now(),
      );
      if (decision.kind === 'ignore') return;
      this.manual = decision.state.manual;
      this.automaticHeight = decision.state.automaticHeight;
      writeStorage(WIDGET_SIZE_KEY, JSON.stringify(decision.stored));
    } catch {
      // A window that cannot be read now is read again at its next resize.
    }
  }

  // --- automatic growth, one computation at a time, coalesced per animation frame ---

  // How far the panel's last section reaches past the panel's padding: the scroll height does not tell, since
  // content that runs into the padding is not overflow to the engine.
  private panelOverflow(): number {
    const element = this.panel;
    if (!element) return 0;
    let bottom = -Infinity;
    for (const child of element.children) bottom = Math.max(bottom, child.getBoundingClientRect().bottom);
    if (!Number.isFinite(bottom)) return 0;
    const padding = parseFloat(getComputedStyle(element).paddingBottom) || 0;
    return bottom + padding - element.getBoundingClientRect().bottom;
  }

  private async grow(): Promise<void> {
    const viewport = this.feedViewport;
    if (!viewport || this.manualMode() || this.isMinimized || this.isTransitioning || this.userResizing()) return;
    if (viewport.scrollHeight - viewport.clientHeight <= 0 && this.panelOverflow() <= 0) return;
    const scale = await this.win.scaleFactor().catch(() => this.scale);
    const [inner, position, monitor] = await Promise.all([
      this.win.innerPhysicalSize(),
      this.win.outerPhysicalPosition().catch(() => null),
      this.win.currentMonitor().catch(() => null),
    ]);
    if (!this.alive || this.isMinimized || this.isTransitioning || this.userResizing()) return;
    const current = toLogical(inner, scale);
    const monitorScale = monitor && monitor.scaleFactor > 0 ? monitor.scaleFactor : scale;
    const target = growthTarget({
      scrollHeight: viewport.scrollHeight,
      clientHeight: viewport.clientHeight,
      panelOverflow: this.panelOverflow(),
      logicalInnerHeight: current.height,
      documentInnerHeight: window.innerHeight,
      currentHeight: current.height,
      windowTop: position ? position.y / scale : null,
      workAreaBottom: monitor ? (monitor.workArea.position.y + monitor.workArea.size.height) / monitorScale : null,
    });
    if (target === null) return;
    this.automaticHeight = target;
    this.expect({ width: current.width, height: target });
    this.lastExpanded = { width: current.width, height: target };
    await this.win.setSize(current.width, target);
  }

  private requestGrowth(): void {
    const growth = this.growth;
    if (growth.running) {
      growth.again = true;
      return;
    }
    if (growth.frame) return;
    growth.frame = requestAnimationFrame(() => {
      growth.frame = 0;
      growth.running = true;
      this.grow()
        .catch(() => undefined)
        .finally(() => {
          growth.running = false;
          if (growth.again && this.alive) {
            growth.again = false;
            this.requestGrowth();
          }
        });
    });
  }

  /** Watches an element's size for growth, in place of `previous`. */
  private observe(previous: HTMLElement | null, element: HTMLElement | null): void {
    if (previous && previous !== element) {
      this.observed.delete(previous);
      this.observer?.unobserve(previous);
    }
    if (element) {
      this.observed.add(element);
      this.observer?.observe(element);
    }
  }

  /** Give to the feed's scroll viewport and its content: their size changes drive automatic growth. */
  readonly feedViewportRef = (element: HTMLElement | null): void => {
    this.observe(this.feedViewport, element);
    this.feedViewport = element;
  };

  readonly feedContentRef = (element: HTMLElement | null): void => {
    this.observe(this.feedContent, element);
    this.feedContent = element;
  };

  /**
   * Give to the panel: it is what minimize and expand animate. Its sections (the tip, the buyers, the quick
   * questions, the box) change size too, and come and go; once the feed has given up all its room, only they tell
   * that the window is too short.
   */
  readonly panelRef = (element: HTMLElement | null): void => {
    this.sections?.disconnect();
    this.sections = null;
    this.panel = element;
    if (element && this.mountPose) placePanel(element, this.mountPose);
    if (!element || typeof MutationObserver === 'undefined') return;
    const follow = () => {
      for (const child of element.children) this.observe(null, child as HTMLElement);
      this.requestGrowth();
    };
    follow();
    this.sections = new MutationObserver(follow);
    this.sections.observe(element, { childList: true });
  };

  // --- minimize and expand ---

  private collapsedPose() {
    return { opacity: 0, scale: MINIMIZED_SIZE.width / this.expandedSize().width };
  }

  private async minimize(): Promise<void> {
    const mine = ++this.transition;
    this.isMinimized = true;
    this.isTransitioning = true;
    await collapsePanel(this.panel, this.collapsedPose());
    if (mine !== this.transition || !this.alive) return;
    this.setView({ bodyShown: false, minimized: true });
    this.expect(MINIMIZED_SIZE);
    await this.win.setMinSize(MINIMIZED_SIZE);
    if (!this.alive) return;
    await this.win.setMaxSize(MINIMIZED_SIZE);
    if (!this.alive) return;
    await this.win.setSize(MINIMIZED_SIZE.width, MINIMIZED_SIZE.height);
    if (mine === this.transition) this.isTransitioning = false;
  }

  private async expand(): Promise<void> {
    const mine = ++this.transition;
    this.isMinimized = false;
    this.isTransitioning = true;
    const pose = this.collapsedPose();
    await this.applyExpandedSize();
    if (mine !== this.transition || !this.alive) return;
    this.mountPose = pose;
    placePanel(this.panel, pose);
    this.setView({ minimized: false, bodyShown: true });
    await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
    if (mine !== this.transition || !this.alive) return;
    this.mountPose = null;
    this.isTransitioning = false;
    // Content that arrived while minimized may need more room than the size expanded to.
    this.requestGrowth();
    this.win.setFocus().catch(() => undefined);
    await unfoldPanel(this.panel);
  }

  readonly toggle = (): void => {
    const step = this.isMinimized ? this.expand() : this.minimize();
    step.catch((error: unknown) => console.warn('[widget] could not change the window:', error));
  };

  // --- moving and resizing by hand ---

  /** Starts a native window drag (the top bar). */
  readonly startMove = (): void => {
    this.win.startDragging().catch((error: unknown) => console.warn('[widget] the window system refused a drag:', error));
  };

  private async resizeByHand(direction: ResizeDirection, press: { x: number; y: number }, target: HTMLElement, pointerId: number) {
    const win = this.win;
    const scale = await win.scaleFactor().catch(() => this.scale);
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
      this.userResizeUntil = this.now() + RESIZE_HOLD_MS;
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
      this.userResizeUntil = this.now() + RESIZE_RELEASE_MS;
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', release);
  }

  /** A press on a resize handle. */
  readonly startResize = (direction: ResizeDirection, event: ReactPointerEvent<HTMLElement>): void => {
    if (event.button !== 0) return;
    event.preventDefault();
    this.userResizeUntil = this.now() + RESIZE_HOLD_MS;
    window.addEventListener(
      'pointerup',
      () => {
        this.userResizeUntil = this.now() + RESIZE_RELEASE_MS;
      },
      { once: true },
    );
    const press = { x: event.screenX, y: event.screenY };
    const target = event.currentTarget;
    const pointerId = event.pointerId;
    const byHand = () =>
      this.resizeByHand(direction, press, target, pointerId).catch((error: unknown) =>
        console.warn('[widget] could not resize the window:', error),
      );
    if (readStorage(FORCE_JS_RESIZE_KEY) === '1') {
      void byHand();
      return;
    }
    this.win.startResizeDragging(direction).catch(() => void byHand());
  };
}
