import { Menu } from '@mantine/core';
import type { ReactNode } from 'react';

/**
 * A menu that flies out to the right of an entry of the menu it sits in. It renders inside the outer menu's
 * dropdown, so pointing or clicking in it counts as inside the outer menu and keeps that one open.
 */
export function SubMenu({ trigger, children, width }: { trigger: ReactNode; children: ReactNode; width?: number }) {
  return (
    <Menu
      trigger="click-hover"
      position="right-start"
      offset={8}
      openDelay={40}
      closeDelay={160}
      withinPortal={false}
      width={width}
      shadow="lg"
      closeOnItemClick={false}
      loop
    >
      <Menu.Target>{trigger}</Menu.Target>
      <Menu.Dropdown p={6}>{children}</Menu.Dropdown>
    </Menu>
  );
}
