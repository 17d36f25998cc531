/** Browser-storage key of the widget's remembered expanded size (shared by both windows). */
export const WIDGET_SIZE_KEY = 'widget-expanded-size';

export const WIDGET_DEFAULT_WIDTH = 460;
/** The height a window that has not grown yet asks for. */
export const WIDGET_INITIAL_HEIGHT = 240;

/**
 * The size to open the widget at, from what the storage key holds: the remembered width (else the default), and
 * the remembered height only when the user set it by hand; otherwise the automatic height.
 */
export function widgetOpenSize(stored: string | null, automaticHeight = WIDGET_INITIAL_HEIGHT) {
  let value: unknown = null;
  try {
    value = stored === null ? null : JSON.parse(stored);
  } catch {
    value = null;
  }
  const record = value && typeof value === 'object' ? (value as Record<string, unknown>) : {};
  const width = typeof record.w === 'number' && Number.isFinite(record.w) ? Math.round(record.w) : WIDGET_DEFAULT_WIDTH;
  const manual = typeof record.h === 'number' && Number.isFinite(record.h) && record.manualH !== false;
  return { width, height: manual ? Math.round(record.h as number) : automaticHeight };
}
