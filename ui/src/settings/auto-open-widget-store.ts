import { readSettings, updateSettings } from './settings-record';
import { createSmallStore, useSmallStore } from '../components';

/**
 * "Auto-open widget": whether the main window opens the widget by itself when a meeting starts. The preferences
 * menu toggles it and the meeting-start behaviour reads it when the event arrives, so a change applies to the next
 * meeting without a restart.
 */
export const autoOpenWidgetStore = createSmallStore<{ enabled: boolean }>({ enabled: false });

/** Read the stored preference into the store; a failed read keeps the current value. */
export async function loadAutoOpenWidget(): Promise<void> {
  try {
    const settings = await readSettings();
    autoOpenWidgetStore.set({ enabled: settings.autoOpenWidgetOnMeetingStart });
  } catch (error) {
    console.warn('[settings] could not read auto-open widget:', error instanceof Error ? error.message : error);
  }
}

/** Flip the preference: the store changes at once, then the settings record is saved. */
export async function toggleAutoOpenWidget(): Promise<void> {
  const enabled = !autoOpenWidgetStore.get().enabled;
  autoOpenWidgetStore.set({ enabled });
  try {
    await updateSettings({ autoOpenWidgetOnMeetingStart: enabled });
  } catch (error) {
    console.warn('[settings] could not save auto-open widget:', error instanceof Error ? error.message : error);
  }
}

export function useAutoOpenWidget(): boolean {
  return useSmallStore(autoOpenWidgetStore, (s) => s.enabled);
}
