import { invoke } from './bridge';
import type { LogicalSize, Monitor, PhysicalPosition, PhysicalSize, ResizeDirection } from './commands';
import { currentWindowLabel, type WindowLabel } from './environment';

/**
 * Window operations on one window. A handle made by `currentWindow()` leaves the label out, so the host applies
 * the call to the calling window; `windowByLabel()` names its window.
 */
export class HostWindow {
  /** The label the handle is bound to; null for the calling window. */
  private readonly target: WindowLabel | null;

  constructor(target: WindowLabel | null) {
    this.target = target;
  }

  /** The window's label: the bound one, or the calling window's as the host injected it (null if unreadable). */
  get label(): WindowLabel | null {
    return this.target ?? currentWindowLabel();
  }

  private args<A extends object>(extra?: A): A & { label?: WindowLabel } {
    return { ...(this.target ? { label: this.target } : {}), ...(extra ?? ({} as A)) };
  }

  /** The content area's size in physical pixels, like every size and position read back. */
  innerPhysicalSize(): Promise<PhysicalSize> {
    return invoke('window|inner_size', this.args());
  }
  /** The frame's top-left corner in physical pixels. */
  outerPhysicalPosition(): Promise<PhysicalPosition> {
    return invoke('window|outer_position', this.args());
  }
  scaleFactor(): Promise<number> {
    return invoke('window|scale_factor', this.args());
  }
  currentMonitor(): Promise<Monitor | null> {
    return invoke('window|current_monitor', this.args());
  }
  /** Whether translucent pixels show what is behind the window (a compositing window manager runs). */
  isComposited(): Promise<boolean> {
    return invoke('window|is_composited', this.args());
  }
  isVisible(): Promise<boolean> {
    return invoke('window|is_visible', this.args());
  }
  isMinimized(): Promise<boolean> {
    return invoke('window|is_minimized', this.args());
  }
  isFocused(): Promise<boolean> {
    return invoke('window|is_focused', this.args());
  }
  setSize(width: number, height: number): Promise<null> {
    return invoke('window|set_size', this.args({ width, height }));
  }
  setMinSize(size: LogicalSize | null): Promise<null> {
    return invoke('window|set_min_size', this.args(size ?? { width: null, height: null }));
  }
  setMaxSize(size: LogicalSize | null): Promise<null> {
    return invoke('window|set_max_size', this.args(size ?? { width: null, height: null }));
  }
  setPosition(x: number, y: number): Promise<null> {
    return invoke('window|set_position', this.args({ x, y }));
  }
  setResizable(value: boolean): Promise<null> {
    return invoke('window|set_resizable', this.args({ value }));
  }
  setAlwaysOnTop(value: boolean): Promise<null> {
    return invoke('window|set_always_on_top', this.args({ value }));
  }
  setContentProtected(value: boolean): Promise<null> {
    return invoke('window|set_content_protected', this.args({ value }));
  }
  show(): Promise<null> {
    return invoke('window|show', this.args());
  }
  hide(): Promise<null> {
    return invoke('window|hide', this.args());
  }
  unminimize(): Promise<null> {
    return invoke('window|unminimize', this.args());
  }
  setFocus(): Promise<null> {
    return invoke('window|set_focus', this.args());
  }
  close(): Promise<null> {
    return invoke('window|close', this.args());
  }
  toggleMaximize(): Promise<null> {
    return invoke('window|toggle_maximize', this.args());
  }
  startDragging(): Promise<null> {
    return invoke('window|start_dragging', this.args());
  }
  startResizeDragging(direction: ResizeDirection): Promise<null> {
    return invoke('window|start_resize_dragging', this.args({ direction }));
  }
}

export function currentWindow(): HostWindow {
  return new HostWindow(null);
}

/** The window with this label, or null when it does not exist (a missing optional window is not an error). */
export async function windowByLabel(label: WindowLabel): Promise<HostWindow | null> {
  const labels = await invoke('window|get_all_windows');
  return labels.includes(label) ? new HostWindow(label) : null;
}
