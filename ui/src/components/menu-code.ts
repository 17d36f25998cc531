// The toolkit's menu, kept apart so that its code (and the floating-layer library under it) loads after the first
// screen is drawn rather than before it.
export { Menu } from '@mantine/core';
