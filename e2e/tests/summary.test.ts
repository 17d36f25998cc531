import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page } from '@playwright/test';
import { expectAccessible, setColorScheme } from '../support/axe';
import { expect, test } from '../support/fixtures';
import { signIn } from '../support/sign-in';

// The summary tab of a finished call in the demo workspace: its sections, "Jump to" and the pill that follows the
// scroll, "Copy summary" onto the real X clipboard, and sharing by e-mail with a partial delivery and a refused
// token. One program serves the whole walk through.

const run = promisify(execFile);
const MEETING = 'evt_globex_demo';
const SHARE_PATH = `/live-session/${MEETING}/summary/share`;

test.describe.configure({ timeout: 300_000 });

// Set to a folder to refresh the documentation's screenshots while the tests run.
const SCREENSHOTS = process.env.HALVERN_SCREENSHOT_DIR;

async function screenshot(page: Page, name: string): Promise<void> {
  if (!SCREENSHOTS) return;
  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  await page.screenshot({ path: path.join(SCREENSHOTS, name) });
}

const jumpBar = (page: Page) => page.getByRole('navigation', { name: 'Jump to' });
const pill = (page: Page, label: string) => jumpBar(page).getByRole('button', { name: new RegExp(`^${label}\\s*\\d`) });
const scroller = (page: Page) => page.locator('[data-summary-view]');

interface ShareRecord {
  request: Record<string, unknown>;
  response: { sent: number; failed: string[] };
}

test('the summary tab: sections, jump to, copy as text, and sharing by e-mail', async ({ halvern }) => {
  await halvern.start();
  const page = await signIn(halvern);
  await page.setViewportSize({ width: 1280, height: 800 });

  await test.step('a finished call shows its sections in order', async () => {
    // The demo service offers an update whose signature this build rejects; its banner is not what this test is about.
    const dismiss = page.getByRole('alert').getByRole('button', { name: 'Dismiss' });
    if (await dismiss.isVisible().catch(() => false)) await dismiss.click();
    await page.getByRole('row').filter({ hasText: 'Product demo — Globex' }).getByRole('button', { name: 'Recording' }).click({ timeout: 30_000 });
    // The segmented control's radio is hidden behind its label, which takes the click.
    await page.locator('label[for$="-summary"]').click();
    await expect(page).toHaveURL(new RegExp(`/live/${MEETING}\\?tab=summary`));
    await expect(jumpBar(page)).toBeVisible({ timeout: 30_000 });
    const labels = await jumpBar(page).getByRole('button').evaluateAll((buttons) =>
      buttons.map((b) => b.querySelector('span')?.textContent ?? ''),
    );
    // "Call Summary" and "Action Items" of the customer's sections repeat fixed ones and are left out.
    expect(labels).toEqual([
      'Action items',
      'Next steps',
      'Key points',
      'MEDDPICC',
      'Competitive landscape',
      'Buying signals',
      'Objections',
      'Risks',
      'Unanswered questions',
    ]);
    await expect(page.getByText('Call summary', { exact: true })).toBeVisible();
    await expect(pill(page, 'Action items')).toHaveAttribute('aria-current', 'true');
  });

  await test.step('"Jump to" scrolls to a section and the active pill follows a manual scroll', async () => {
    await pill(page, 'Buying signals').click();
    const target = page.getByRole('region', { name: /^Buying signals/ });
    await expect(pill(page, 'Buying signals')).toHaveAttribute('aria-current', 'true');
    // The section's top lands 16 px under the sticky bar (give or take the pixel the scroll position rounds to).
    await expect
      .poll(async () => {
        const [section, bar] = await Promise.all([
          target.boundingBox(),
          page.locator('[data-summary-view] > div').first().boundingBox(),
        ]);
        return section && bar ? Math.abs(section.y - (bar.y + bar.height) - 16) <= 1 : null;
      })
      .toBe(true);
    await scroller(page).evaluate((element) => element.scrollTo({ top: 0 }));
    await expect(pill(page, 'Action items')).toHaveAttribute('aria-current', 'true');
    await expect(pill(page, 'Buying signals')).not.toHaveAttribute('aria-current', 'true');
  });

  await test.step('"Copy summary" puts the plain text on the X clipboard', async () => {
    await page.getByRole('button', { name: 'Copy summary' }).click();
    await expect(page.getByRole('button', { name: 'Copied' })).toBeVisible();
    const { stdout } = await run('xclip', ['-selection', 'clipboard', '-o'], { env: { ...process.env, DISPLAY: halvern.display.name } });
    expect(stdout.startsWith('Call summary\nDiscovery call with Acme Freight.')).toBe(true);
    expect(stdout).toContain('\n\nAction items\n- Send the SOC 2 report and the integration guide (Demo Rep · Today)\n');
    expect(stdout).toContain('\n- Name the two dispatch leads for the pilot (Priya Natarajan)\n');
    expect(stdout).toMatch(/\n\nObjections\n- [^\n]+: [^\n]+\n  How it was handled: /);
    expect(stdout).not.toContain('Call Summary\n');
    await expect(page.getByRole('button', { name: 'Copy summary' })).toBeVisible({ timeout: 5_000 });
  });

  await setColorScheme(page, 'light');
  await screenshot(page, 'summary-light.png');
  await setColorScheme(page, 'dark');
  await screenshot(page, 'summary-dark.png');
  await page.setViewportSize({ width: 820, height: 800 });
  await expect(page.getByRole('combobox', { name: 'Jump to' })).toBeVisible();
  await screenshot(page, 'summary-narrow-dark.png');
  await page.setViewportSize({ width: 1280, height: 800 });
  await setColorScheme(page, 'light');

  const picked = { teammate: /^$/, attendee: /^$/ };
  await test.step('sharing to a teammate, an attendee and an unreachable address waits out Escape and keeps only who missed it', async () => {
    const optionsResponse = page.waitForResponse((r) => r.url().includes('/summary/share-options'));
    await page.getByRole('button', { name: 'Share' }).click();
    const dialog = page.getByRole('dialog', { name: 'Share summary' });
    const options = (await (await optionsResponse).json()) as {
      teammates: { userId?: string; email: string; name?: string }[];
      externalAttendees: { email: string; name?: string }[];
    };
    await expect(dialog.getByRole('textbox', { name: 'Search teammates' })).toBeFocused();
    const teammate = options.teammates[0];
    const attendee = options.externalAttendees[0];
    picked.teammate = new RegExp(teammate.name ?? teammate.email);
    picked.attendee = new RegExp(attendee.name ?? attendee.email);
    await dialog.getByRole('checkbox', { name: new RegExp(teammate.name ?? teammate.email) }).click();
    await dialog.getByRole('checkbox', { name: new RegExp(attendee.name ?? attendee.email) }).first().click();
    const field = dialog.getByRole('textbox', { name: 'External email addresses' });
    await field.fill('not an address');
    await field.press('Enter');
    await expect(dialog.getByText('Enter a valid email address.')).toBeVisible();
    await expect(field).toHaveValue('not an address');
    await field.fill('Unreachable@Acme.example');
    await dialog.getByRole('button', { name: 'Add' }).click();
    await expect(dialog.getByText('unreachable@acme.example')).toBeVisible();
    await dialog.getByRole('checkbox', { name: /^Risks/ }).click();
    await expect(dialog.getByText(/These sections were written for your internal team/)).toBeVisible();
    await dialog.getByPlaceholder('Add a short note for the recipients (optional)').fill('  Notes from today  ');
    await expect(dialog.getByRole('status')).toHaveText(
      /^3 recipients · 2 of \d+ sections · sections come from Admin → Meeting settings$/,
    );

    // The service takes its time: while the send is out, Escape and a click outside leave the dialog where it is.
    await halvern.service.control('fail', { path: SHARE_PATH, method: 'POST', mode: 'delay', delayMs: 3000, count: 1 });
    await dialog.getByRole('button', { name: 'Send summary' }).click();
    await expect(dialog.getByRole('button', { name: 'Cancel' }).last()).toBeDisabled();
    await page.keyboard.press('Escape');
    await page.mouse.click(8, 8);
    await expect(dialog.getByText("Some recipients couldn't be reached: unreachable@acme.example")).toBeVisible({ timeout: 15_000 });
    await expect(dialog).toBeVisible();
    // Only the address it missed stays picked, so sending again does not mail the others a second time.
    await expect(dialog.getByRole('checkbox', { name: new RegExp(teammate.name ?? teammate.email) })).not.toBeChecked();
    await expect(dialog.getByRole('checkbox', { name: new RegExp(attendee.name ?? attendee.email) }).first()).not.toBeChecked();
    await expect(dialog.getByText('unreachable@acme.example', { exact: true })).toBeVisible();
    const shares = await halvern.service.control<ShareRecord[]>('shares');
    expect(shares).toHaveLength(1);
    expect(shares[0].request).toEqual({
      organizationId: expect.any(String),
      sectionKeys: ['overview', 'risks'],
      teammateUserIds: [teammate.userId ?? teammate.email],
      externalEmails: [attendee.email, 'unreachable@acme.example'],
      note: 'Notes from today',
    });
    expect(shares[0].response).toEqual({ sent: 2, failed: ['unreachable@acme.example'] });
    await screenshot(page, 'summary-share-partial.png');
  });

  await test.step('the dialog passes axe in both schemes', async () => {
    await expectAccessible(page);
  });

  await test.step('a refused token is renewed once and the send goes through, then the dialog closes', async () => {
    const dialog = page.getByRole('dialog', { name: 'Share summary' });
    await dialog.getByRole('button', { name: 'Remove unreachable@acme.example' }).click();
    await expect(dialog.getByRole('button', { name: 'Send summary' })).toBeDisabled();
    await dialog.getByRole('checkbox', { name: picked.teammate }).click();
    await dialog.getByRole('checkbox', { name: picked.attendee }).first().click();
    await halvern.service.control('fail', { path: SHARE_PATH, method: 'POST', status: 401, count: 1 });
    await dialog.getByRole('button', { name: 'Send summary' }).click();
    await expect(dialog.getByRole('button', { name: 'Sent ✓' })).toBeVisible();
    await expect(page.getByText('Summary sent to 2 recipients.').first()).toBeVisible();
    await expect(dialog).toBeHidden({ timeout: 5_000 });
    const shares = await halvern.service.control<ShareRecord[]>('shares');
    expect(shares).toHaveLength(2);
    expect(shares[1].response).toEqual({ sent: 2, failed: [] });
    expect(shares[1].request.externalEmails).toHaveLength(1);
  });

  await test.step('the summary in Greek', async () => {
    await page.evaluate(() => localStorage.setItem('halvern-lang', 'el'));
    await page.reload();
    await expect(page.getByRole('navigation', { name: 'Μετάβαση σε' })).toBeVisible({ timeout: 60_000 });
    await expect(page.getByRole('button', { name: 'Αντιγραφή σύνοψης' })).toBeVisible();
    const banner = page.getByRole('alert').filter({ has: page.getByRole('button') });
    if (await banner.isVisible().catch(() => false)) await banner.getByRole('button').last().click();
    await screenshot(page, 'summary-el.png');
    await page.evaluate(() => localStorage.setItem('halvern-lang', 'en'));
  });
});
