import { deferredMenus } from '../components';

export type MenuKit = typeof import('./frame-menu-kit');
export type FrameMenuName = 'workspace' | 'user';

// The frame's two menus share one load, started once the first screen has been drawn; their kit brings the
// preferences with the menu.
const frameMenus = deferredMenus<MenuKit>(() => import('./frame-menu-kit'), 'menus');

export const loadFrameMenus = frameMenus.load;

/** The frame menu `name`: the workspace switcher opens a dialog-like list, the user menu a menu. */
export function useFrameMenus(name: FrameMenuName, open: () => void, target: { current: HTMLElement | null }) {
  const { kit, Menu } = frameMenus.useMenu(name, name === 'workspace' ? 'dialog' : 'menu', open, target);
  return { kit, Menu: Menu as MenuKit['Menu'] };
}
