import { useNavigate } from 'react-router-dom';
import { currentWindow, useHostEvent } from '../host';
import { firstLiveRoute } from './logic/deep-link';
import { useStartRouteReached } from './start-route';

/**
 * "navigate-to-live": bring this window forward, then show the meeting. A window that cannot be un-minimised or
 * focused still navigates, so the meeting is there when the user looks.
 */
export function useNavigateToLive(): void {
  const navigate = useNavigate();
  useHostEvent('navigate-to-live', (payload) => {
    const calendarEventId = payload?.calendarEventId;
    if (typeof calendarEventId !== 'string' || calendarEventId === '') return;
    void (async () => {
      const win = currentWindow();
      try {
        await win.unminimize();
        await win.setFocus();
      } catch (error) {
        console.warn('Could not unminimize/focus window:', error);
      }
      navigate(`/live/${encodeURIComponent(calendarEventId)}`);
    })();
  });
}

/**
 * Deep links handed over by later starts of the program: the first live-session link of a batch opens that meeting.
 * The links the program itself was started with are followed from "/" (see start-route.ts).
 */
export function useDeepLinks(): void {
  const navigate = useNavigate();
  useHostEvent('deep-link://new-url', (urls) => {
    const route = firstLiveRoute(Array.isArray(urls) ? urls : []);
    if (route) navigate(route);
  });
  useStartRouteReached();
}
