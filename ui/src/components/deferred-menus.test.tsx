import { MantineProvider } from '@mantine/core';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useRef, useState } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

// Deferred menus load their code after the first paint; until then a press or the keyboard focus on the stand-in
// trigger must not be lost. Each case takes a fresh copy of the loader, so its code is not there yet.
async function renderProbe() {
  const { plainMenus } = await import('./deferred-menus');
  function Probe() {
    const [opened, setOpened] = useState(false);
    const ref = useRef<HTMLButtonElement>(null);
    const { Menu } = plainMenus.useMenu('user', 'menu', () => setOpened(true), ref);
    return (
      <Menu opened={opened} onChange={setOpened}>
        <Menu.Target>
          <button ref={ref}>Account</button>
        </Menu.Target>
        <Menu.Dropdown>
          <Menu.Item>Sign out</Menu.Item>
        </Menu.Dropdown>
      </Menu>
    );
  }
  render(
    <MantineProvider>
      <Probe />
    </MantineProvider>,
  );
}

describe('menus loaded after the first paint', () => {
  beforeEach(() => vi.resetModules());

  it('opens the menu that was pressed before its code arrived', async () => {
    await renderProbe();
    const standIn = screen.getByRole('button', { name: 'Account' });
    expect(standIn).toHaveAttribute('aria-haspopup', 'menu');
    expect(standIn).toHaveAttribute('aria-expanded', 'false');
    fireEvent.click(standIn);
    expect(await screen.findByRole('menuitem', { name: 'Sign out' }, { timeout: 10_000 })).toBeInTheDocument();
  });

  it('gives keyboard focus to the real trigger when the stand-in had it', async () => {
    await renderProbe();
    const standIn = screen.getByRole('button', { name: 'Account' });
    standIn.focus();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Account' })).not.toBe(standIn), { timeout: 10_000 });
    expect(screen.getByRole('button', { name: 'Account' })).toHaveFocus();
    expect(screen.queryByRole('menu')).toBeNull();
  });
});
