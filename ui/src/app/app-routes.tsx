import { Fragment, lazy, Suspense, type ComponentType, type ReactNode } from 'react';
import { Navigate, Route, Routes, useParams } from 'react-router-dom';
import { isMeetingId } from '../api';
import { loadScreenMessages, type ScreenMessages } from '../i18n';
import { ProtectedShell } from './protected-shell';
import { loadFrameMenus } from './frame-menus';
import { useStartRoute } from './start-route';

/**
 * A screen whose code loads the first time it is shown. Each window parses only what it shows: the widget window
 * never loads the main window's frame or screens, and the main window loads the live page and the post-call
 * screens on the first visit. The code is compiled into the program and served from memory, so a screen's first
 * visit costs a few milliseconds; its fallback is empty rather than a spinner that would only flash.
 */
const screenLoaders: Array<() => Promise<unknown>> = [];

function lazyScreen(load: () => Promise<ComponentType>) {
  screenLoaders.push(load);
  const Screen = lazy(async () => ({ default: await load() }));
  return function LazyScreen() {
    return (
      <Suspense fallback={null}>
        <Screen />
      </Suspense>
    );
  };
}

/** A screen's code together with the words it brings to the catalog (see loadScreenMessages). */
const withWords = <T,>(code: Promise<T>, ...words: ScreenMessages[]) =>
  Promise.all([code, loadScreenMessages(...words)]).then(([loaded]) => loaded);

const SignInPage = lazyScreen(() => import('../auth/sign-in-screen').then((m) => m.SignInPage));
const WidgetPage = lazyScreen(() => withWords(import('../widget/widget-screen'), 'widget').then((m) => m.WidgetPage));
const AppLayout = lazyScreen(() => import('./app-layout').then((m) => m.AppLayout));
const MeetingsPage = lazyScreen(() =>
  withWords(import('../meetings/meetings-screen'), 'history').then((m) => m.MeetingsPage),
);
const loadLiveScreen = () => import('../live/live-screen').then((m) => m.LiveSessionPage);
const LiveSessionPage = lazyScreen(loadLiveScreen);

/**
 * What the main page loads while the sign-in check runs, for the screen it will show first: the live page's code
 * for a start from a link to a meeting, else the meetings list's words. Words that arrived only with the list would
 * redraw every text already on the page (the whole frame) once more; now they come while a spinner is all there is.
 */
export function preloadFirstScreen(startRoute: string | null): void {
  const load = startRoute ? loadLiveScreen() : loadScreenMessages('history');
  load.catch(() => undefined);
}

/** The widget window's words, likewise, while its page starts. */
export function preloadWidgetWords(): void {
  loadScreenMessages('widget').catch(() => undefined);
}

/** Loads the code of every screen now (tests, whose module loading is slow enough to outlast their waits). */
export async function loadAllScreens(): Promise<void> {
  await Promise.all([...screenLoaders.map((load) => load()), loadFrameMenus()]);
}

/**
 * "/": the meeting of the link the program was started with, the first time, else the meetings list. Nothing is
 * drawn for the moment it takes to know (the program is asked as the page starts, so it has mostly answered by
 * the time the sign-in check has), and the live page's code starts loading as soon as a link is known.
 */
function StartRedirect() {
  const route = useStartRoute();
  if (route === undefined) return null;
  return <Navigate to={route ?? '/sessions'} replace />;
}

/**
 * Starts its screen afresh whenever the meeting id in the route changes, as if it had been closed and reopened. A
 * route whose id is not of a meeting id's form (see isMeetingId) shows `invalid` instead: nothing built from it
 * ever reaches a service path.
 */
function RebuildOnIdChange({ children, invalid }: { children: ReactNode; invalid: ReactNode }) {
  const { calendarEventId } = useParams();
  if (!isMeetingId(calendarEventId)) return <>{invalid}</>;
  return <Fragment key={calendarEventId}>{children}</Fragment>;
}

/**
 * The route table. The sign-in screen and the widget stand alone; everything else is guarded and drawn inside the
 * application frame, and an unknown path goes to the meetings list. Every screen is a lazy one (see lazyScreen):
 * add new ones the same way.
 */
export function AppRoutes() {
  return (
    <Routes>
      <Route path="/auth" element={<SignInPage />} />
      <Route
        path="/widget/:calendarEventId"
        element={
          <RebuildOnIdChange invalid={null}>
            <WidgetPage />
          </RebuildOnIdChange>
        }
      />
      <Route element={<ProtectedShell />}>
        <Route element={<AppLayout />}>
          <Route index element={<StartRedirect />} />
          <Route path="/sessions" element={<MeetingsPage />} />
          <Route
            path="/live/:calendarEventId"
            element={
              <RebuildOnIdChange invalid={<Navigate to="/" replace />}>
                <LiveSessionPage />
              </RebuildOnIdChange>
            }
          />
          <Route path="*" element={<Navigate to="/" replace />} />
        </Route>
      </Route>
    </Routes>
  );
}
