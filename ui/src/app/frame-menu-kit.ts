// What the frame's two menus (the workspace switcher and the user menu) need only once they open: the toolkit's
// menu with its floating-layer library, the scroll area and the preferences. Loaded after the first screen is drawn
// (see frame-menus.ts).
export { Menu, ScrollArea } from '@mantine/core';
export { PreferencesMenu } from './preferences-menu';
export { MenuChoiceItem } from './sub-menu';
