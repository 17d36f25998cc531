/** Which windows screen capture can see, and the line the preferences menu shows for it. */

export interface CaptureProtection {
  /** The main window is kept out of screen capture. */
  main: boolean;
  /** The widget window is kept out of screen capture. */
  widget: boolean;
}

/** Keys under `user` in the catalogs. */
export type ScreenSharingLineKey =
  | 'screenSharingBoth'
  | 'screenSharingAppOnly'
  | 'screenSharingWidgetOnly'
  | 'screenSharingNone'
  | 'screenSharingUnsupported';

/**
 * The second line of the "Screen sharing" entry. Where the system cannot keep a window out of capture, every
 * window is visible whatever the preference says, so the line says that instead of repeating the preference.
 */
export function screenSharingLine(protection: CaptureProtection, protectionSupported: boolean): ScreenSharingLineKey {
  if (!protectionSupported) return 'screenSharingUnsupported';
  const appVisible = !protection.main;
  const widgetVisible = !protection.widget;
  if (appVisible && widgetVisible) return 'screenSharingBoth';
  if (appVisible) return 'screenSharingAppOnly';
  if (widgetVisible) return 'screenSharingWidgetOnly';
  return 'screenSharingNone';
}
