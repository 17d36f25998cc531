import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { authStore, sessionRecords } from '../session';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { stubFetch, text } from '../testing';
import { loadAllScreens, renderApp } from './testing/render-app';

// The user menu by keyboard alone: every entry reachable, sub-menus in and out without losing the outer menu.

// Screens load lazily; have their code ready so the waits below measure the app, not the module loader.
beforeAll(loadAllScreens);

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  localStorage.clear();
  sessionRecords.forgetCredentialStoreState();
  installFakeHost({ windows: ['main'] });
  authStore.reset();
  authStore.setAccessToken('token');
  authStore.setUser({ userId: 'u1', email: 'ana@example.com', firstName: 'Ana', lastName: 'Silva' });
  authStore.setWorkspaces([{ organizationId: 'org-1', name: 'Northwind Sales', slug: null, roleTitle: 'Member' }], 'org-1');
  authStore.setBootstrapped();
  stubFetch(() => text('offline', 503));
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const key = (k: string) => fireEvent.keyDown(document.activeElement!, { key: k });

async function openUserMenu() {
  renderApp('/sessions', { isLoggedIn: true });
  const account = await screen.findByRole('button', { name: /Account and preferences/ });
  fireEvent.click(account);
  await waitFor(() => expect(document.activeElement).toHaveTextContent('Theme'));
  return account;
}

describe('user menu by keyboard', () => {
  it('is named by what it shows and opens on its first entry, not on a hidden placeholder', async () => {
    const account = await openUserMenu();
    expect(account).toHaveAccessibleName(/^Ana Silva ana@example\.com.*Account and preferences$/);
    expect(document.activeElement).toHaveAttribute('role', 'menuitem');
    expect(screen.getByRole('menu').querySelector('[tabindex="-1"]:not([role])')).toBeNull();
  });

  it.each([
    ['ArrowRight', 'Escape'],
    ['Enter', 'ArrowLeft'],
  ])('opens the language sub-menu with %s and leaves it with %s, keeping the outer menu open', async (into, back) => {
    await openUserMenu();
    key('ArrowDown');
    const trigger = document.activeElement as HTMLElement;
    expect(trigger).toHaveTextContent('English');

    key(into);
    await waitFor(() => expect(document.activeElement).toHaveAccessibleName('English'));
    expect(document.activeElement).toHaveAttribute('role', 'menuitemradio');
    expect(document.activeElement).toHaveAttribute('aria-checked', 'true');
    expect(trigger).toHaveAttribute('aria-expanded', 'true');

    key(back);
    await waitFor(() => expect(document.activeElement).toBe(trigger));
    expect(trigger).toHaveAttribute('aria-expanded', 'false');
    expect(screen.getByRole('menu')).toBeInTheDocument();
  });

  it('closes with Escape on the outer menu and gives focus back to the account button', async () => {
    const account = await openUserMenu();
    key('Escape');
    await waitFor(() => expect(screen.queryByRole('menu')).not.toBeInTheDocument());
    expect(document.activeElement).toBe(account);
  });

  it('shows choices as checked items and the theme entry with its current value', async () => {
    await openUserMenu();
    const autoOpen = screen.getByRole('menuitemcheckbox', { name: /Auto-open widget/ });
    expect(autoOpen).toHaveAttribute('aria-checked', 'false');
    fireEvent.click(autoOpen);
    await waitFor(() => expect(autoOpen).toHaveAttribute('aria-checked', 'true'));
    expect(screen.getByRole('menuitem', { name: /^(Dark|Light) Theme$/ })).toBeInTheDocument();
  });
});
