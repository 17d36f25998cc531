import { Menu } from '@mantine/core';
import { useMergedRef } from '@mantine/hooks';
import { IconChevronRight } from '@tabler/icons-react';
import { forwardRef, type KeyboardEvent, type ReactNode, useCallback, useEffect, useRef, useState } from 'react';
import { TwoLineLabel } from '../components';

// The user menu's entries for screen readers: menu items that are choices carry their role and checked state. The
// toolkit writes role="menuitem" itself after the props, so the role goes on once the element exists; React never
// rewrites it because the toolkit's value does not change between renders.
type ChoiceKind = 'radio' | 'checkbox';

export interface MenuChoiceItemProps extends React.ComponentPropsWithoutRef<typeof Menu.Item<'button'>> {
  kind: ChoiceKind;
  checked: boolean;
}

/** A menu entry that is a choice: a radio item in a one-of list, or a checkbox item that turns something on or off. */
export const MenuChoiceItem = forwardRef<HTMLButtonElement, MenuChoiceItemProps>(function MenuChoiceItem(
  { kind, checked, ...props },
  ref,
) {
  const setRole = useCallback(
    (node: HTMLButtonElement | null) => node?.setAttribute('role', kind === 'radio' ? 'menuitemradio' : 'menuitemcheckbox'),
    [kind],
  );
  return <Menu.Item {...props} ref={useMergedRef(ref, setRole)} aria-checked={checked} />;
});

const FIRST_ITEM = '[data-menu-item]:not([data-disabled])';

/**
 * A menu that flies out to the right of an entry of the menu it sits in. It renders inside the outer menu's dropdown,
 * so pointing or clicking in it counts as inside the outer menu and keeps that one open. By keyboard, ArrowRight,
 * Enter or Space on the entry open it on its first item; ArrowLeft or Escape close it and return to the entry,
 * without closing the outer menu (which must therefore leave Escape to its own dropdown's bubbling handler).
 */
export function SubMenu({
  icon,
  label,
  detail,
  width,
  children,
}: {
  icon: ReactNode;
  label: ReactNode;
  detail?: ReactNode;
  width?: number;
  children: ReactNode;
}) {
  const [opened, setOpened] = useState(false);
  const focusFirst = useRef(false);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const dropdownRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!opened || !focusFirst.current) return;
    focusFirst.current = false;
    // The dropdown mounts during its transition, a frame or more from now (more on a busy machine): look for its
    // first entry each frame, for at most a second.
    const started = performance.now();
    let frame = 0;
    const focusWhenMounted = () => {
      const first = dropdownRef.current?.querySelector<HTMLElement>(FIRST_ITEM);
      if (first) first.focus();
      else if (performance.now() - started < 1000) frame = requestAnimationFrame(focusWhenMounted);
    };
    frame = requestAnimationFrame(focusWhenMounted);
    return () => cancelAnimationFrame(frame);
  }, [opened]);

  const onTriggerKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'ArrowRight' && event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    event.stopPropagation();
    focusFirst.current = true;
    setOpened(true);
  };

  const onDropdownKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'ArrowLeft' && event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    setOpened(false);
    triggerRef.current?.focus();
  };

  return (
    <Menu
      opened={opened}
      onChange={setOpened}
      trigger="click-hover"
      position="right-start"
      offset={8}
      openDelay={40}
      closeDelay={160}
      withinPortal={false}
      width={width}
      shadow="lg"
      closeOnItemClick={false}
      closeOnEscape={false}
      // Pointing at the entry opens the sub-menu without taking focus from where the keyboard left it.
      trapFocus={false}
      loop
    >
      <Menu.Target>
        <Menu.Item
          ref={triggerRef}
          closeMenuOnClick={false}
          leftSection={icon}
          rightSection={<IconChevronRight size={14} stroke={1.8} aria-hidden />}
          onKeyDown={onTriggerKeyDown}
        >
          <TwoLineLabel label={label} detail={detail} />
        </Menu.Item>
      </Menu.Target>
      <Menu.Dropdown ref={dropdownRef} p={6} onKeyDown={onDropdownKeyDown}>
        {children}
      </Menu.Dropdown>
    </Menu>
  );
}
