import { useEffect, useMemo, useState, useSyncExternalStore, type PointerEvent as ReactPointerEvent } from 'react';
import { currentWindow, useHostEvent, type HostWindow } from '../host';
import type { ResizeDirection } from './logic/sizing';
import { WidgetWindowController, type WidgetWindowView } from './widget-window-controller';


export interface WidgetWindow extends WidgetWindowView {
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
 * The widget's window behaviour (see WidgetWindowController) for one page: the controller lives as long as the
 * page, hears the host's window events and tells the page when to draw the pill or the panel.
 */
export function useWidgetWindow(options: WidgetWindowOptions = {}): WidgetWindow {
  const [controller] = useState(() => new WidgetWindowController(options.window ?? currentWindow(), options.now));
  useEffect(() => {
    controller.start();
    return () => controller.stop();
  }, [controller]);
  useHostEvent('window:scale-changed', (payload) => {
    if (payload) controller.scaleChanged(payload.scaleFactor);
  });
  useHostEvent('window:resized', (payload) => {
    if (payload) controller.resized(payload);
  });
  const view = useSyncExternalStore(controller.subscribe, controller.getSnapshot);
  return useMemo(
    () => ({
      ...view,
      toggle: controller.toggle,
      panelRef: controller.panelRef,
      feedViewportRef: controller.feedViewportRef,
      feedContentRef: controller.feedContentRef,
      startMove: controller.startMove,
      startResize: controller.startResize,
    }),
    [view, controller],
  );
}
