import { Burger } from '@mantine/core';
import { useMediaQuery } from '@mantine/hooks';
import { useEffect, useId, useRef, useState } from 'react';
import { Outlet, useLocation } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { TokensNotKeptNotice, useUserAndWorkspaceBootstrap } from '../auth';
import { loadAutoOpenWidget, loadScreenCapture, loadWidgetShortcut } from '../settings';
import classes from './app-layout.module.css';
import { Logo, Navbar } from './navbar';
import { AnalysisReadyWatcherSlot, UpdateSlot } from './frame-slots';
import { useActiveSessionAnswer } from './use-active-session';
import { useFocusHeadingOnNavigation } from './use-focus-heading';
import { useDeepLinks, useNavigateToLive } from './use-host-navigation';
import { useSidebarCollapsed } from './use-sidebar-collapsed';
import { useWidgetShortcut } from './use-widget-shortcut';

export const NARROW_QUERY = '(max-width: 767px)';

// A closed drawer must not take focus or clicks; React 18 does not know the attribute, so it goes in as text.
const INERT = { inert: '' } as Record<string, string>;

/**
 * The signed-in frame: the navigation column (a drawer behind a burger below 768 px) and the page. On mount it
 * loads the profile, follows "navigate-to-live", deep links and the widget's shortcut, re-applies the screen-capture
 * preferences to both windows and polls the live meeting for the badge, the analysis-ready watcher and the update
 * flow.
 */
export function AppLayout() {
  const t = useTranslations('sidebar');
  const location = useLocation();
  // Read at once, so a narrow window never paints the wide layout first.
  const narrow =
    useMediaQuery(NARROW_QUERY, window.matchMedia(NARROW_QUERY).matches, { getInitialValueInEffect: false }) ?? false;
  const [collapsed, toggleCollapsed] = useSidebarCollapsed();
  const [opened, setOpened] = useState(false);
  const navRef = useRef<HTMLElement>(null);
  const navId = useId();
  const burgerRef = useRef<HTMLButtonElement>(null);
  const mainRef = useRef<HTMLElement>(null);

  useUserAndWorkspaceBootstrap();
  useFocusHeadingOnNavigation(mainRef);
  useNavigateToLive();
  useDeepLinks();
  useWidgetShortcut();
  useEffect(() => {
    void loadScreenCapture();
    void loadAutoOpenWidget();
    void loadWidgetShortcut();
  }, []);
  const { active: activeSession, known: activeSessionKnown } = useActiveSessionAnswer();

  // The drawer closes on every navigation and whenever the window leaves the narrow layout.
  useEffect(() => setOpened(false), [location]);
  useEffect(() => {
    if (!narrow) setOpened(false);
  }, [narrow]);

  // Keyboard users land in the open drawer, leave it with Escape, and find themselves back on the burger.
  const drawerOpen = narrow && opened;
  useEffect(() => {
    if (!drawerOpen) return;
    navRef.current?.querySelector<HTMLElement>('[data-drawer-close]')?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      setOpened(false);
      burgerRef.current?.focus();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [drawerOpen]);

  const onToggleCollapsed = () => {
    toggleCollapsed();
    setOpened(false);
  };

  const drawnCollapsed = collapsed && !narrow;
  const width = drawnCollapsed ? 68 : 300;

  return (
    <div className={classes.shell}>
      {narrow ? (
        <header className={classes.header}>
          <Burger
            ref={burgerRef}
            size="sm"
            opened={opened}
            onClick={() => setOpened((o) => !o)}
            aria-label={t('toggleSidebar')}
            aria-expanded={opened}
            aria-controls={navId}
          />
          <Logo collapsed={false} height={24} />
        </header>
      ) : null}
      <div className={classes.body}>
        <nav
          ref={navRef}
          id={navId}
          className={classes.navbar}
          data-narrow={narrow || undefined}
          data-open={opened || undefined}
          style={{ width: `calc(${width / 16}rem * var(--mantine-scale))` }}
          aria-hidden={narrow && !opened ? true : undefined}
          {...(narrow && !opened ? INERT : {})}
        >
          <Navbar
            collapsed={drawnCollapsed}
            narrow={narrow}
            onToggleCollapsed={onToggleCollapsed}
            onClose={() => setOpened(false)}
            activeSession={activeSession}
          />
        </nav>
        {narrow && opened ? <div className={classes.overlay} onClick={() => setOpened(false)} aria-hidden /> : null}
        <main ref={mainRef} className={classes.main}>
          <TokensNotKeptNotice />
          <UpdateSlot liveSessionActive={activeSessionKnown ? activeSession !== null : null} />
          <div className={classes.page}>
            <Outlet />
          </div>
        </main>
      </div>
      <AnalysisReadyWatcherSlot calendarEventId={activeSession?.calendarEventId ?? null} />
    </div>
  );
}
