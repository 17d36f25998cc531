import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke, useHostEvent } from '../host';
import { WIDGET_SIZE_KEY, widgetOpenSize } from './logic/widget-size';

function storedSize(): string | null {
  try {
    return localStorage.getItem(WIDGET_SIZE_KEY);
  } catch {
    return null;
  }
}

/**
 * Open (or re-target) the widget window for a meeting at the remembered size. Rejects with the host's error.
 * `automatic` marks an open the seller did not ask for: a widget showing a live call then only offers the switch.
 * `focusQuestion` (the seller's shortcut) puts the keyboard in the widget's question box.
 */
export async function openWidget(
  calendarEventId: string,
  options: { automatic?: boolean; focusQuestion?: boolean } = {},
): Promise<void> {
  const { width, height } = widgetOpenSize(storedSize());
  await invoke('open_widget_window', {
    calendarEventId,
    width,
    height,
    ...(options.automatic ? { automatic: true } : {}),
    ...(options.focusQuestion ? { focusQuestion: true } : {}),
  });
}

/** How long a row may show its widget as opening when the widget never says it is ready. */
export const WIDGET_OPENING_TIMEOUT_MS = 10_000;

/**
 * The meeting whose widget is being opened, for a list that shows that row's button as busy. One meeting at a
 * time: opening another takes the mark over. The mark clears when the open fails, when the widget announces
 * "widget:ready", or after 10 s, whichever comes first; a late answer for an earlier open changes nothing.
 */
export function useWidgetOpening(): { openingId: string | null; open: (calendarEventId: string) => void } {
  const [openingId, setOpeningId] = useState<string | null>(null);
  const generation = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const clear = useCallback((gen?: number) => {
    if (gen !== undefined && gen !== generation.current) return;
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    setOpeningId(null);
  }, []);

  useEffect(
    () => () => {
      generation.current++;
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  // Listened to for as long as the list shows: a widget can announce itself before a late subscription would start.
  useHostEvent('widget:ready', () => clear());

  const open = useCallback(
    (calendarEventId: string) => {
      const gen = ++generation.current;
      if (timer.current) clearTimeout(timer.current);
      setOpeningId(calendarEventId);
      timer.current = setTimeout(() => clear(gen), WIDGET_OPENING_TIMEOUT_MS);
      openWidget(calendarEventId).catch((error: unknown) => {
        console.warn('[widget] could not open the widget:', error);
        clear(gen);
      });
    },
    [clear],
  );

  return { openingId, open };
}
