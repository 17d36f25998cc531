import {
  cloneElement,
  useEffect,
  useLayoutEffect,
  useRef,
  useSyncExternalStore,
  type MouseEvent,
  type ReactElement,
  type ReactNode,
} from 'react';

export type MenuKit = typeof import('./frame-menu-kit');
export type FrameMenuName = 'workspace' | 'user';

// One load for the page, started once the first screen has been drawn: the menus' code (a floating-layer library
// as big as a screen) is not part of what a window parses before its first paint.
let kit: MenuKit | null = null;
let loading: Promise<void> | null = null;
let focusedAtSwitch: Element | null = null;
let pendingOpen: FrameMenuName | null = null;
const listeners = new Set<() => void>();

/** Loads the menus' code (tests call it up front; the frame calls it after its first paint). */
export function loadFrameMenus(): Promise<void> {
  loading ??= import('./frame-menu-kit').then(
    (code) => {
      focusedAtSwitch = document.activeElement;
      kit = code;
      for (const listener of listeners) listener();
    },
    (error: unknown) => {
      // The stand-in triggers stay; the next press tries again.
      loading = null;
      console.warn('[menus] could not load:', error);
    },
  );
  return loading;
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};
const current = () => kit;

type TargetProps = { onClick?: (event: MouseEvent<HTMLElement>) => void };

/**
 * Until the menus' code is here, a menu is drawn as its trigger alone: the same button, announced as opening a
 * menu. Pressing it then opens the menu as soon as the code arrives.
 */
function standInMenu(name: FrameMenuName, haspopup: 'menu' | 'dialog'): MenuKit['Menu'] {
  const StandIn = ({ children }: { children?: ReactNode }) => <>{children}</>;
  const Target = ({ children }: { children: ReactElement<TargetProps> }) =>
    cloneElement(children, {
      'aria-haspopup': haspopup,
      'aria-expanded': false,
      onClick: (event: MouseEvent<HTMLElement>) => {
        children.props.onClick?.(event);
        pendingOpen = name;
        void loadFrameMenus();
      },
    } as TargetProps);
  const Nothing = () => null;
  return Object.assign(StandIn, { Target, Dropdown: Nothing, Item: Nothing, Divider: Nothing, Label: Nothing }) as unknown as MenuKit['Menu'];
}
const standIns = {
  workspace: standInMenu('workspace', 'dialog'),
  user: standInMenu('user', 'menu'),
};

/**
 * The menus' code for the menu `name`, or null while it loads (then `Menu` is a stand-in that draws the trigger
 * only). When the code arrives, a press on the stand-in opens the menu (`open`), and a stand-in trigger that had
 * keyboard focus hands it to the real one (`target` is the trigger's node).
 */
export function useFrameMenus(
  name: FrameMenuName,
  open: () => void,
  target: { current: HTMLElement | null },
): { kit: MenuKit | null; Menu: MenuKit['Menu'] } {
  const loaded = useSyncExternalStore(subscribe, current, current);
  const standInNode = useRef<HTMLElement | null>(null);
  useLayoutEffect(() => {
    if (!loaded) standInNode.current = target.current;
  });

  useEffect(() => {
    if (!loaded) void loadFrameMenus();
  }, [loaded]);

  useLayoutEffect(() => {
    if (!loaded) return;
    if (pendingOpen === name) {
      pendingOpen = null;
      open();
    } else if (standInNode.current && standInNode.current === focusedAtSwitch) {
      target.current?.focus({ preventScroll: true });
    }
    standInNode.current = null;
    // Only the arrival of the code matters here.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [loaded]);

  return { kit: loaded, Menu: loaded ? loaded.Menu : standIns[name] };
}
