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

type MenuComponent = (typeof import('./menu-code'))['Menu'];
type TargetProps = { onClick?: (event: MouseEvent<HTMLElement>) => void };

/** What a trigger opens, as announced by the stand-in before the menu's code is here. */
export type MenuPopup = 'menu' | 'dialog';

export interface DeferredMenus<K extends { Menu: MenuComponent }> {
  /** Loads the menus' code (tests call it up front; screens call it after their first paint). */
  load(): Promise<void>;
  /**
   * The menus' code for the menu `name`, or null while it loads (then `Menu` is a stand-in that draws the trigger
   * only). When the code arrives, a press on the stand-in opens the menu (`open`), and a stand-in trigger that had
   * keyboard focus hands it to the real one (`target` is the trigger's node).
   */
  useMenu(
    name: string,
    popup: MenuPopup,
    open: () => void,
    target: { current: HTMLElement | null },
  ): { kit: K | null; Menu: MenuComponent };
}

/**
 * Menus whose code (the toolkit's menu and the floating-layer library under it, as big as a screen) loads once the
 * first screen has been drawn instead of before it. `load` brings the code of one group of menus; every menu of the
 * group switches to its real component when it arrives, and nothing pressed or focused meanwhile is lost.
 */
export function deferredMenus<K extends { Menu: MenuComponent }>(loadCode: () => Promise<K>, tag: string): DeferredMenus<K> {
  let kit: K | null = null;
  let loading: Promise<void> | null = null;
  let focusedAtSwitch: Element | null = null;
  let pendingOpen: string | null = null;
  const listeners = new Set<() => void>();
  const standIns = new Map<string, MenuComponent>();

  const load = (): Promise<void> => {
    loading ??= loadCode().then(
      (code) => {
        focusedAtSwitch = document.activeElement;
        kit = code;
        for (const listener of listeners) listener();
      },
      (error: unknown) => {
        // The stand-in triggers stay; the next press tries again.
        loading = null;
        console.warn(`[${tag}] could not load:`, error);
      },
    );
    return loading;
  };

  const subscribe = (listener: () => void) => {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  };
  const current = () => kit;

  /**
   * Until the code is here, a menu is drawn as its trigger alone: the same button, announced as opening a menu.
   * Pressing it then opens the menu as soon as the code arrives.
   */
  const standIn = (name: string, popup: MenuPopup): MenuComponent => {
    const key = `${popup}:${name}`;
    let menu = standIns.get(key);
    if (menu) return menu;
    const StandIn = ({ children }: { children?: ReactNode }) => <>{children}</>;
    const Target = ({ children }: { children: ReactElement<TargetProps> }) =>
      cloneElement(children, {
        'aria-haspopup': popup,
        'aria-expanded': false,
        onClick: (event: MouseEvent<HTMLElement>) => {
          children.props.onClick?.(event);
          pendingOpen = name;
          void load();
        },
      } as TargetProps);
    const Nothing = () => null;
    menu = Object.assign(StandIn, { Target, Dropdown: Nothing, Item: Nothing, Divider: Nothing, Label: Nothing }) as unknown as MenuComponent;
    standIns.set(key, menu);
    return menu;
  };

  function useMenu(name: string, popup: MenuPopup, open: () => void, target: { current: HTMLElement | null }) {
    const loaded = useSyncExternalStore(subscribe, current, current);
    const standInNode = useRef<HTMLElement | null>(null);
    useLayoutEffect(() => {
      if (!loaded) standInNode.current = target.current;
    });

    useEffect(() => {
      if (!loaded) void load();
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

    return { kit: loaded, Menu: loaded ? loaded.Menu : standIn(name, popup) };
  }

  return { load, useMenu };
}

/** The plain toolkit menu, loaded after the first paint: for screens whose menus need nothing else. */
export const plainMenus = deferredMenus(() => import('./menu-code'), 'menus');
