import { createSmallStore, useSmallStore } from '../components';
import { errorText, invoke, type GlobalShortcutState } from '../host';
import { updateSettings } from './settings-record';

/** The widget's global shortcut as the host holds it; null until the host has said. */
export const widgetShortcutStore = createSmallStore<{ current: GlobalShortcutState | null }>({ current: null });

/** Ask the host what it holds: it took the stored choice itself at start, before any page loaded. */
export async function loadWidgetShortcut(): Promise<void> {
  try {
    widgetShortcutStore.set({ current: await invoke('global_shortcut_state') });
  } catch (error) {
    console.warn('[shortcut] could not read the global shortcut:', errorText(error));
  }
}

/**
 * Choose the shortcut ("" for none): saved in the settings record for the next start, then taken by the host at
 * once; what the host answers (held, or another program's) is what Preferences shows.
 */
export async function chooseWidgetShortcut(shortcut: string): Promise<void> {
  try {
    await updateSettings({ widgetShortcut: shortcut });
  } catch (error) {
    console.warn('[shortcut] could not save the preference:', errorText(error));
  }
  try {
    widgetShortcutStore.set({ current: await invoke('set_global_shortcut', { shortcut }) });
  } catch (error) {
    console.warn('[shortcut] could not set the global shortcut:', errorText(error));
  }
}

export function useWidgetShortcut(): GlobalShortcutState | null {
  return useSmallStore(widgetShortcutStore, (s) => s.current);
}
