import fs from 'node:fs';
import path from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { expectAccessible } from '../support/axe';
import { expect, test } from '../support/fixtures';
import { signIn } from '../support/sign-in';

// Every screen of the frame as the real program draws it: axe finds nothing serious in either scheme, and the
// frame can be worked by keyboard alone. Each test runs one program through several screens.

test.describe.configure({ timeout: 240_000 });

// Set to a folder to refresh the documentation's screenshots while the tests run.
const SCREENSHOTS = process.env.HALVERN_SCREENSHOT_DIR;

async function screenshot(page: Page, name: string): Promise<void> {
  if (!SCREENSHOTS) return;
  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  await page.screenshot({ path: path.join(SCREENSHOTS, name) });
}

const focused = (page: Page): Locator => page.locator(':focus');

test('every screen of the frame passes axe in both colour schemes', async ({ halvern }) => {
  await halvern.start();
  const page = await halvern.page('main');
  await page.setViewportSize({ width: 1100, height: 720 });

  await test.step('sign-in', async () => {
    await expect(page.getByRole('button', { name: 'Sign in with Halvern' })).toBeVisible();
    await expect(page).toHaveTitle('Sign in – Halvern');
    await expectAccessible(page);
  });

  await signIn(halvern);
  await page.setViewportSize({ width: 1100, height: 720 });

  await test.step('meetings', async () => {
    await expect(page.getByRole('heading', { level: 1 })).toHaveCount(1);
    await expect(page).toHaveTitle('Meetings – Halvern');
    await expectAccessible(page);
    await screenshot(page, 'sessions-en.png');
  });

  await test.step('meetings that cannot be read, then read again', async () => {
    // The first read and the cache's three retries fail; the fourth failure shows the list's failure state.
    await halvern.service.control('fail', { path: '/live-session/history', status: 503, count: 4 });
    await page.reload();
    await expect(page.getByText('Failed to load meetings.')).toBeVisible({ timeout: 30_000 });
    await expect(page.getByText(/didn't answer as expected/)).toBeVisible();
    await expectAccessible(page);
    await screenshot(page, 'meetings-load-failed.png');
    await page.getByRole('button', { name: 'Try again' }).click();
    await expect(page.getByRole('table')).toBeVisible();
  });

  await test.step('workspace menu', async () => {
    await page.getByRole('button', { name: 'Switch workspace' }).click();
    await expect(page.getByRole('menu')).toBeVisible();
    await expectAccessible(page);
    await page.keyboard.press('Escape');
    await expect(page.getByRole('menu')).toHaveCount(0);
  });

  await test.step('user menu and its sub-menus', async () => {
    await page.getByRole('button', { name: 'Account and preferences' }).click();
    await expectAccessible(page);
    await screenshot(page, 'user-menu-en.png');
    for (const entry of [/English/, /Screen sharing/]) {
      await page.getByRole('menuitem', { name: entry }).click();
      await expect(page.getByRole('menu')).toHaveCount(2);
      await expectAccessible(page);
    }
    await screenshot(page, 'screen-sharing-menu-en.png');
  });

  await test.step('meetings in Greek', async () => {
    await page.getByRole('menuitem', { name: /English/ }).click();
    await page.getByRole('menuitemradio', { name: 'Ελληνικά' }).click();
    await expect(page.getByRole('link', { name: 'Συσκέψεις' })).toBeVisible();
    await expect(page.locator('html')).toHaveAttribute('lang', 'el');
    await expectAccessible(page);
    await screenshot(page, 'sessions-el.png');
    await page.getByRole('button', { name: 'Λογαριασμός και προτιμήσεις' }).click();
    await page.getByRole('menuitem', { name: /Ελληνικά/ }).click();
    await expectAccessible(page);
    await screenshot(page, 'user-menu-el.png');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
  });

  await test.step('live', async () => {
    await page.goto('app://localhost/live/evt_discovery_acme');
    await expect(page.getByRole('heading', { level: 1 })).toBeVisible();
    await expectAccessible(page);
  });

  await test.step('widget', async () => {
    await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'evt_discovery_acme' });
    const widget = await halvern.page('widget');
    await expect(widget.getByRole('main')).toBeVisible();
    await expectAccessible(widget);
  });
});

test('the frame works by keyboard alone', async ({ halvern }) => {
  await halvern.start();
  const page = await signIn(halvern);
  await page.setViewportSize({ width: 1100, height: 720 });
  const account = page.getByRole('button', { name: 'Account and preferences' });
  // Keyboard alone: the pointer rests in a corner, away from the entries that open their sub-menus on hover.
  await page.mouse.move(1, 1);

  await test.step('the user menu opens on its first entry and walks into and out of its sub-menus', async () => {
    await account.focus();
    await page.keyboard.press('Enter');
    await expect(focused(page)).toHaveAccessibleName(/Theme/);

    await page.keyboard.press('ArrowDown');
    const language = page.getByRole('menuitem', { name: /English/ });
    await expect(language).toBeFocused();
    await page.keyboard.press('ArrowRight');
    await expect(page.getByRole('menuitemradio', { name: 'English' })).toBeFocused();
    await expect(page.getByRole('menuitemradio', { name: 'English' })).toHaveAttribute('aria-checked', 'true');
    await page.keyboard.press('ArrowLeft');
    await expect(language).toBeFocused();

    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    // This system cannot hide windows from screen sharing: the sub-menu opens by keyboard and shows both entries
    // as not available, with nothing to toggle.
    const app = page.getByRole('menuitem', { name: /App window/ });
    await expect(app).toBeFocused();
    await expect(app).toBeDisabled();
    await page.keyboard.press('Enter');
    await expect(app).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(page.getByRole('menuitem', { name: /Screen sharing/ })).toBeFocused();

    await page.keyboard.press('ArrowDown');
    const autoOpen = page.getByRole('menuitemcheckbox', { name: /Auto-open widget/ });
    await expect(autoOpen).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(autoOpen).toHaveAttribute('aria-checked', 'true');

    await page.keyboard.press('Escape');
    // A count, not visibility: while the menu and a sub-menu fade out, two menus match, and a locator that matches
    // two elements fails at once instead of waiting.
    await expect(page.getByRole('menu')).toHaveCount(0);
    await expect(account).toBeFocused();
  });

  await test.step('a language chosen by keyboard applies at once, Greek capitals without accents', async () => {
    const language = page.getByRole('menuitem', { name: /English/ });
    await page.keyboard.press('Enter');
    await expect(focused(page)).toHaveAccessibleName(/Theme/);
    await page.keyboard.press('ArrowDown');
    await expect(language).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(page.getByRole('menuitemradio', { name: 'English' })).toBeFocused();
    for (let i = 0; i < 3; i += 1) await page.keyboard.press('ArrowDown');
    await expect(page.getByRole('menuitemradio', { name: 'Ελληνικά' })).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(page.getByRole('link', { name: 'Συσκέψεις' })).toBeVisible();
    // The caption is drawn in capitals; with the page in Greek they drop their accents ("ΧΏΡΟΣ" was the fault).
    const caption = page.getByText('Χώρος εργασίας', { exact: true });
    await expect.poll(() => caption.evaluate((e) => (e as HTMLElement).innerText)).toBe('ΧΩΡΟΣ ΕΡΓΑΣΙΑΣ');
  });

  await test.step('the workspace menu opens on its search field and keeps focus on its button after a choice', async () => {
    const switcher = page.getByRole('button', { name: /Αλλαγή χώρου εργασίας/ });
    await switcher.focus();
    await page.keyboard.press('Enter');
    await expect(page.getByRole('dialog').getByRole('textbox')).toBeFocused();
    await page.keyboard.press('ArrowDown');
    await expect(focused(page)).toHaveAttribute('role', 'menuitemradio');
    await page.keyboard.press('Enter');
    await expect(page.getByRole('dialog')).toBeHidden();
    await expect(switcher).toBeFocused();
  });

  await test.step('the collapse toggle keeps focus and the collapsed column shows tooltips on focus', async () => {
    const collapse = page.getByRole('button', { name: 'Σύμπτυξη πλευρικής στήλης' });
    await collapse.focus();
    await page.keyboard.press('Enter');
    const expand = page.getByRole('button', { name: 'Ανάπτυξη πλευρικής στήλης' });
    await expect(expand).toBeFocused();
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await expect(page.getByRole('link', { name: 'Συσκέψεις' })).toBeFocused();
    await expect(page.getByRole('tooltip', { name: 'Συσκέψεις' })).toBeVisible();
    await expand.focus();
    await page.keyboard.press('Enter');
  });

  await test.step('a navigation puts focus on the new screen\'s heading', async () => {
    await page.evaluate(() => {
      history.pushState({}, '', '/live/evt_discovery_acme');
      dispatchEvent(new PopStateEvent('popstate'));
    });
    await expect(page.getByRole('heading', { level: 1 })).toBeFocused();
  });

  await test.step('the narrow layout\'s burger says whether the drawer is open and Escape closes it', async () => {
    await page.setViewportSize({ width: 700, height: 700 });
    const burger = page.getByRole('button', { name: 'Εμφάνιση ή απόκρυψη πλευρικής στήλης' });
    await expect(burger).toHaveAttribute('aria-expanded', 'false');
    await burger.focus();
    await page.keyboard.press('Enter');
    await expect(burger).toHaveAttribute('aria-expanded', 'true');
    await page.getByRole('link', { name: 'Συσκέψεις' }).focus();
    await page.keyboard.press('Escape');
    await expect(burger).toHaveAttribute('aria-expanded', 'false');
    await expect(burger).toBeFocused();
  });
});
