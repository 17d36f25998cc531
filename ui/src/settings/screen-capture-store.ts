import { createSmallStore, useSmallStore } from '../components';
import { errorText, invoke, type WindowLabel } from '../host';
import type { CaptureProtection } from './logic/screen-capture';
import type { SettingsRecord } from './logic/settings';
import { readSettings, updateSettings } from './settings-record';

/** Which windows are kept out of screen capture; both until the stored preferences are read. */
export const screenCaptureStore = createSmallStore<CaptureProtection>({ main: true, widget: true });

const FIELD: Record<WindowLabel, keyof Pick<SettingsRecord, 'screenCaptureProtection' | 'widgetScreenCaptureProtection'>> = {
  main: 'screenCaptureProtection',
  widget: 'widgetScreenCaptureProtection',
};

async function apply(label: WindowLabel, isProtected: boolean): Promise<void> {
  try {
    await invoke('set_screen_capture_protection', { label, protected: isProtected });
  } catch (error) {
    console.warn(`[screen-capture] could not apply to ${label}:`, errorText(error));
  }
}

// A toggle made while the preferences are still being read wins over what the read brings back.
let toggles = 0;

/**
 * Read the stored preferences and apply them to both windows. The widget gets its call even when it does not
 * exist: the host ignores it then and applies the stored value itself when it creates the window.
 */
export async function loadScreenCapture(): Promise<void> {
  const togglesBefore = toggles;
  let stored: CaptureProtection = { main: true, widget: true };
  try {
    const settings = await readSettings();
    stored = { main: settings.screenCaptureProtection, widget: settings.widgetScreenCaptureProtection };
  } catch (error) {
    console.warn('[screen-capture] could not read the preferences:', errorText(error));
  }
  if (toggles !== togglesBefore) return;
  screenCaptureStore.set(stored);
  await Promise.all([apply('main', stored.main), apply('widget', stored.widget)]);
}

/** Flip one window's protection: in memory at once, then in the settings record, then on the window. */
export async function toggleScreenCapture(label: WindowLabel): Promise<void> {
  toggles += 1;
  const next = !screenCaptureStore.get()[label];
  screenCaptureStore.set((current) => ({ ...current, [label]: next }));
  try {
    await updateSettings({ [FIELD[label]]: next });
  } catch (error) {
    console.warn('[screen-capture] could not save the preference:', errorText(error));
  }
  await apply(label, next);
}

export function useScreenCapture(): CaptureProtection {
  return useSmallStore(screenCaptureStore);
}
