import type { FakeHost } from '../../host/testing';
import type { Size } from '../logic/sizing';

export interface FakeWindowOptions {
  size?: Size;
  position?: { x: number; y: number };
  scale?: number;
  /** The work area of the monitor, logical pixels. */
  workArea?: { y: number; height: number };
  composited?: boolean;
}

/**
 * A widget window as the host keeps it, for the page's sizing code: logical size and position, minimum and
 * maximum, scale factor and monitor. Every size change is clamped to the limits and reported to the page with
 * "window:resized" (physical pixels), like the window system does. `sizes` lists each size the page asked for.
 */
export function fakeWidgetWindow(host: FakeHost, options: FakeWindowOptions = {}) {
  const win = {
    size: options.size ?? { width: 460, height: 240 },
    position: options.position ?? { x: 40, y: 40 },
    scale: options.scale ?? 1,
    min: null as Size | null,
    max: null as Size | null,
    workArea: options.workArea ?? { y: 0, height: 1000 },
    composited: options.composited ?? true,
    sizes: [] as Size[],
    nativeResize: true,
    focused: 0,
  };
  const physical = (size: Size) => ({ width: Math.round(size.width * win.scale), height: Math.round(size.height * win.scale) });
  const clamp = (size: Size): Size => {
    let { width, height } = size;
    if (win.min) {
      width = Math.max(width, win.min.width);
      height = Math.max(height, win.min.height);
    }
    if (win.max) {
      width = Math.min(width, win.max.width);
      height = Math.min(height, win.max.height);
    }
    return { width, height };
  };
  /** The window takes a size (the page's or the user's) and tells the page. */
  const resizeTo = (size: Size) => {
    const next = clamp(size);
    if (next.width === win.size.width && next.height === win.size.height) return;
    win.size = next;
    host.emit('window:resized', physical(next));
  };
  const limit = (args: Record<string, unknown>): Size | null =>
    typeof args.width === 'number' && typeof args.height === 'number' ? { width: args.width, height: args.height } : null;

  host
    .handle('window|scale_factor', () => win.scale)
    .handle('window|inner_size', () => physical(win.size))
    .handle('window|outer_position', () => ({ x: win.position.x * win.scale, y: win.position.y * win.scale }))
    .handle('window|is_composited', () => win.composited)
    .handle('window|current_monitor', () => ({
      name: 'fake',
      size: { width: 1600 * win.scale, height: 1000 * win.scale },
      position: { x: 0, y: 0 },
      scaleFactor: win.scale,
      workArea: {
        position: { x: 0, y: win.workArea.y * win.scale },
        size: { width: 1600 * win.scale, height: win.workArea.height * win.scale },
      },
    }))
    .handle('window|set_size', (args) => {
      const size = { width: Number(args.width), height: Number(args.height) };
      win.sizes.push(size);
      resizeTo(size);
      return null;
    })
    .handle('window|set_min_size', (args) => {
      win.min = limit(args);
      resizeTo(win.size);
      return null;
    })
    .handle('window|set_max_size', (args) => {
      win.max = limit(args);
      resizeTo(win.size);
      return null;
    })
    .handle('window|set_position', (args) => {
      win.position = { x: Number(args.x), y: Number(args.y) };
      return null;
    })
    .handle('window|set_focus', () => {
      win.focused++;
      return null;
    })
    .handle('window|start_resize_dragging', () => {
      if (!win.nativeResize) throw new Error('the window system cannot start a window resize here');
      return null;
    });
  return { win, resizeTo };
}
