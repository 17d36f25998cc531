import { useEffect } from 'react';
import { useLocation } from 'react-router-dom';
import { createSmallStore, useSmallStore } from '../components';
import { getCurrentDeepLinks } from '../host';
import { firstLiveRoute } from './logic/deep-link';

/**
 * Where the main page goes from "/" the first time: the meeting of the live-session link the program was started
 * with (a link clicked while it was not running), else the meetings list. The links are asked for as the page
 * starts, beside the sign-in check, so a start from a link opens the meeting straight away instead of loading the
 * meetings list first and leaving it for the meeting. The route stays pending until the page has been there once:
 * a user who must sign in first still lands on the meeting afterwards, and later visits of "/" go to the list.
 */
type StartRoute = { known: false } | { known: true; route: string | null };

const store = createSmallStore<StartRoute>({ known: false });

let answer: Promise<string | null> | undefined;

/** Asks the program for its start links, once per page; the answer goes into the store, and resolves to the route. */
export function askForStartRoute(): Promise<string | null> {
  if (!answer) {
    answer = getCurrentDeepLinks()
      .then((urls) => firstLiveRoute(Array.isArray(urls) ? urls : []))
      // Only the main window may read them; anywhere else there is nothing to follow.
      .catch(() => null);
    void answer.then((route) => store.set({ known: true, route }));
  }
  return answer;
}

/** The start route while it is pending, null when there is none (or it has been reached), undefined until known. */
export function useStartRoute(): string | null | undefined {
  useEffect(() => void askForStartRoute(), []);
  return useSmallStore(store, (value) => (value.known ? value.route : undefined));
}

/** Marks the start route reached once the page has been there (pure: StrictMode's repeated effects change nothing). */
export function useStartRouteReached(): void {
  const { pathname } = useLocation();
  useEffect(() => {
    const value = store.get();
    // The path alone: the page may have dropped or changed the link's query by the time this runs.
    if (value.known && value.route !== null && value.route.split(/[?#]/)[0] === pathname) {
      store.set({ known: true, route: null });
    }
  }, [pathname]);
}

/** Back to a page that has not asked yet (tests). */
export function resetStartRoute(): void {
  answer = undefined;
  store.set({ known: false });
}
