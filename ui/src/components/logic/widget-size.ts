/** Browser-storage key of the widget's remembered expanded size (shared by both windows). */
export const WIDGET_SIZE_KEY = 'widget-expanded-size';

export const WIDGET_DEFAULT_WIDTH = 460;
/** The height a window that has not grown yet asks for. */
export const WIDGET_INITIAL_HEIGHT = 240;

/** The remembered size as stored: `w` and `h` in logical pixels, `manualH` whether the user set the height. */
export interface StoredSize {
  w?: number;
  h?: number;
  manualH?: boolean;
}

function usable(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

/** Unreadable JSON, or anything but an object, counts as nothing stored. */
export function parseStoredSize(raw: string | null): StoredSize {
  if (raw === null) return {};
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return {};
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) return {};
  const record = value as Record<string, unknown>;
  const out: StoredSize = {};
  if (usable(record.w)) out.w = Math.round(record.w);
  if (usable(record.h)) out.h = Math.round(record.h);
  if (typeof record.manualH === 'boolean') out.manualH = record.manualH;
  return out;
}

/** The user set the height by hand: a numeric height that is not marked automatic. */
export function storedManualHeight(stored: StoredSize): boolean {
  return stored.h !== undefined && stored.manualH !== false;
}

/**
 * The size to open the widget at, from what the storage key holds: the remembered width (else the default), and
 * the remembered height only when the user set it by hand; otherwise the automatic height.
 */
export function widgetOpenSize(stored: string | null, automaticHeight = WIDGET_INITIAL_HEIGHT) {
  const size = parseStoredSize(stored);
  return { width: size.w ?? WIDGET_DEFAULT_WIDTH, height: storedManualHeight(size) ? size.h! : automaticHeight };
}
