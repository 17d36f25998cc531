import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page } from '@playwright/test';
import { expect, test } from '../support/fixtures';
import { e2eDir } from '../support/paths';
import { browserOpenings } from '../support/sign-in';

const run = promisify(execFile);

/** Saves a picture of the page for the docs when HALVERN_E2E_SCREENSHOTS names a folder; otherwise does nothing. */
async function picture(page: Page, name: string): Promise<void> {
  const dir = process.env.HALVERN_E2E_SCREENSHOTS;
  if (dir) await page.screenshot({ path: path.join(dir, name) });
}

// One program for the whole path a newcomer takes: sign-in screen, sign-in by hand, preferences, a narrow window.
test('a newcomer signs in by hand, finds honest screen-sharing entries and reaches the narrow layout', async ({ halvern }) => {
  // The "browser" only notes the address it was given, as when no real browser comes up.
  halvern.extraEnv.HALVERN_E2E_BROWSER_MODE = 'log';
  await halvern.start();
  const page = await halvern.page('main');
  await expect(page).toHaveURL(/\/auth$/);

  await test.step('the sign-in screen gets the compact window it asks for', async () => {
    await expect.poll(async () => (await halvern.invoke('main', 'window|inner_size')).value).toEqual({ width: 440, height: 640 });
    await expect(page.getByRole('button', { name: 'Sign in with Halvern' })).toBeVisible();
    await picture(page, 'sign-in.png');
  });

  await test.step('after the button the screen waits for the browser and offers the link to open by hand', async () => {
    await page.getByRole('button', { name: 'Sign in with Halvern' }).click();
    await expect(page.getByText('Waiting for your browser…')).toBeVisible();
    const link = await page.getByRole('textbox', { name: 'Sign-in page address' }).inputValue();
    expect(link).toMatch(new RegExp(`^${halvern.service.url}/auth/desktop\\?port=\\d+$`));
    await expect.poll(() => browserOpenings(halvern)).toEqual([link]);
    await picture(page, 'sign-in-waiting.png');

    // The user opens that address in a browser of their own and continues on the demo's page.
    await run(path.join(e2eDir, 'support', 'browser.sh'), [link], {
      env: { ...process.env, HALVERN_E2E_BROWSER_MODE: 'follow', HALVERN_E2E_BROWSER_LOG: '' },
    });
    await expect(page).toHaveURL(/\/sessions$/, { timeout: 30_000 });
  });

  await test.step('the screen-sharing entries are disabled where Linux cannot hide windows', async () => {
    await page.getByRole('button', { name: 'Account and preferences' }).click();
    await page.getByRole('menuitem', { name: /Screen sharing/ }).click();
    for (const name of [/App window/, /Coaching widget/]) {
      const entry = page.getByRole('menuitem', { name });
      await expect(entry).toBeDisabled();
      await expect(entry).toContainText('Not available');
    }
    await expect(page.getByText("This system can't hide windows from screen sharing.")).toBeVisible();
    await picture(page, 'screen-sharing-linux.png');
    // On to the light theme for the rest, so both themes are seen.
    await page.getByRole('menuitem', { name: 'Dark' }).click();
    await expect(page.getByRole('menuitem', { name: 'Light' })).toBeVisible();
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
  });

  await test.step('a 700 px window shows the narrow layout, whose drawer has one logo and one close button', async () => {
    expect(await halvern.invoke('main', 'window|set_size', { width: 700, height: 700 })).toEqual({ ok: true, value: null });
    await expect.poll(async () => (await halvern.invoke('main', 'window|inner_size')).value).toEqual({ width: 700, height: 700 });
    const burger = page.getByRole('button', { name: 'Toggle sidebar' });
    await expect(burger).toBeVisible();
    await burger.click();
    const close = page.getByRole('button', { name: 'Close sidebar' });
    await expect(close).toBeFocused();
    // The drawer lies over the header, so the header's logo and burger (drawn as a cross while open) are covered:
    // what shows at their centres is not part of the header.
    const uncovered = await page.evaluate(() =>
      [...document.querySelectorAll('header img, header button')].filter((element) => {
        const r = element.getBoundingClientRect();
        const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
        return top !== null && element.closest('header')!.contains(top);
      }).length,
    );
    expect(uncovered).toBe(0);
    await picture(page, 'frame-light-700-drawer.png');
    await page.keyboard.press('Escape');
    await expect(burger).toBeFocused();
    await expect(page.getByRole('link', { name: 'Meetings' })).toBeHidden();
  });
});
