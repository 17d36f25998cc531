import { useEffect } from 'react';
import { useNavigate } from 'react-router-dom';
import { currentWindow, getCurrentDeepLinks, useHostEvent } from '../host';
import { firstLiveRoute } from './logic/deep-link';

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

// The links of the very first start are followed once per page, not again each time the frame mounts.
let firstStartLinksFollowed = false;

/**
 * Deep links: the first live-session link of a batch opens that meeting. Batches come from later starts of the
 * program; the links the program itself was started with (a link clicked while it was not running) count too.
 */
export function useDeepLinks(): void {
  const navigate = useNavigate();
  const follow = (urls: unknown) => {
    const route = firstLiveRoute(Array.isArray(urls) ? urls : []);
    if (route) navigate(route);
  };
  useHostEvent('deep-link://new-url', follow);
  useEffect(() => {
    if (firstStartLinksFollowed) return;
    let active = true;
    getCurrentDeepLinks()
      .then((urls) => {
        if (!active || firstStartLinksFollowed) return;
        firstStartLinksFollowed = true;
        follow(urls);
      })
      .catch(() => {
        // Only the main window may read them; elsewhere there is nothing to follow.
      });
    return () => {
      active = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}
