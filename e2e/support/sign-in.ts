import fs from 'node:fs';
import path from 'node:path';
import { expect, type Page } from '@playwright/test';
import type { Halvern } from './halvern';

/** Signs in through the sign-in screen, the way a user does: the "browser" follows the demo web app's redirect. */
export async function signIn(h: Halvern): Promise<Page> {
  const page = await h.page('main');
  await expect(page).toHaveURL(/\/auth$/);
  // Signing in shows the signed-in frame and then reloads the page into it: a test that moves on before that reload
  // has landed would see its own navigation undone by it.
  const reloaded = page.waitForEvent('load', { timeout: 30_000 });
  await page.getByRole('button', { name: 'Sign in with Halvern' }).click();
  await reloaded;
  await expect(page).toHaveURL(/\/sessions$/, { timeout: 30_000 });
  return page;
}

export function sessionFiles(h: Halvern): string[] {
  if (!fs.existsSync(h.dataDir)) return [];
  return fs
    .readdirSync(h.dataDir)
    .filter((f) => /^session-.*\.json$/.test(f))
    .map((f) => path.join(h.dataDir, f));
}

export function browserOpenings(h: Halvern): string[] {
  return fs.existsSync(h.browserLog) ? fs.readFileSync(h.browserLog, 'utf8').split('\n').filter(Boolean) : [];
}
