import { useQueryClient } from '@tanstack/react-query';
import { activeSessionOptions } from '../api';
import { openWidget } from '../components';
import { errorText, useHostEvent } from '../host';
import { authStore } from '../session';

/**
 * The seller pressed the widget's global shortcut while no widget is open: open it for the meeting that is live
 * now, asked afresh (the poll may be 15 s behind a call that just started), with the keyboard in its question box.
 * With no live meeting nothing opens.
 */
export function useWidgetShortcut(): void {
  const queryClient = useQueryClient();
  useHostEvent('shortcut:open-widget', () => {
    const orgId = authStore.getState().orgId;
    if (orgId === null) return;
    void queryClient
      .fetchQuery({ ...activeSessionOptions(orgId), staleTime: 0 })
      .then(async (answer) => {
        const id = answer?.active?.calendarEventId;
        if (typeof id === 'string' && id !== '') await openWidget(id, { focusQuestion: true });
      })
      .catch((error: unknown) => console.warn('[shortcut] could not open the widget:', errorText(error)));
  });
}
