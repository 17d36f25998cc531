import { cloneElement, type MouseEvent, type ReactElement, type ReactNode } from 'react';
import { deferredCode } from './deferred-code';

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
  const code = deferredCode(loadCode, tag);
  const standIns = new Map<string, MenuComponent>();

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
          code.openWhenLoaded(name);
        },
      } as TargetProps);
    const Nothing = () => null;
    menu = Object.assign(StandIn, { Target, Dropdown: Nothing, Item: Nothing, Divider: Nothing, Label: Nothing }) as unknown as MenuComponent;
    standIns.set(key, menu);
    return menu;
  };

  function useMenu(name: string, popup: MenuPopup, open: () => void, target: { current: HTMLElement | null }) {
    const kit = code.use(name, open, target);
    return { kit, Menu: kit ? kit.Menu : standIn(name, popup) };
  }

  return { load: code.load, useMenu };
}

/** The plain toolkit menu, loaded after the first paint: for screens whose menus need nothing else. */
export const plainMenus = deferredMenus(() => import('./menu-code'), 'menus');
