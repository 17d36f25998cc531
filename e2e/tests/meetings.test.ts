import path from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { expectAccessible, setColorScheme } from '../support/axe';
import { expect, test } from '../support/fixtures';
import { repoDir } from '../support/paths';
import { signIn } from '../support/sign-in';

// The meetings list of the demo workspace "Northwind Sales": a row in every bot state, both cancellation
// reasons, a row without a title or a start, an unknown platform, and a held meeting the service always skips.
// One program serves the whole walk through, in the order a user would go.

const LIVE_MEETING = 'evt_discovery_acme';
const LIVE_TITLE = 'Discovery call — Acme Freight';

test.describe.configure({ timeout: 240_000 });

const table = (page: Page) => page.getByRole('table');

// The documentation's pictures are refreshed only when asked (HALVERN_SCREENSHOTS=1).
async function picture(page: Page, name: string) {
  if (process.env.HALVERN_SCREENSHOTS) await page.screenshot({ path: path.join(repoDir, 'docs', 'screenshots', name) });
}
const rowOf = (page: Page, title: string): Locator => table(page).getByRole('row').filter({ hasText: title });

async function chooseStatus(page: Page, name: RegExp) {
  await page.getByRole('button', { name: /^Status:/ }).click();
  await page.getByRole('menuitem', { name }).click();
}

/** Titles of the meeting rows in table order (group headings have no checkbox). */
async function titles(page: Page): Promise<string[]> {
  const rows = table(page).locator('tbody tr').filter({ has: page.getByRole('checkbox') });
  return rows.evaluateAll((trs) => trs.map((tr) => (tr.querySelectorAll('td')[1]?.querySelector('p')?.textContent ?? '').trim()));
}

test('the meetings list: counts, filters, sorting, deletion, the live row and accessibility', async ({ halvern }) => {
  await halvern.start();
  const page = await signIn(halvern);

  await test.step('lists every meeting of the workspace with its state', async () => {
    await expect(page.getByRole('heading', { name: 'Meetings' })).toBeVisible();
    // The first read waits for the sign-in's profile and workspaces.
    await expect(page.getByText('15 total')).toBeVisible({ timeout: 30_000 });
    await expect(page.getByText('Showing 1 to 15 of 15 results')).toBeVisible();
    await expect(rowOf(page, 'QBR — Wayne Enterprises').getByText('Turned off')).toBeVisible();
    await expect(rowOf(page, 'Check-in — Cyberdyne').getByText('Cancelled')).toBeVisible();
    await expect(rowOf(page, 'Untitled Meeting').getByText('webex')).toBeVisible();
    await expect(rowOf(page, 'Product demo — Globex').getByRole('button', { name: 'Recording' })).toBeVisible();

    await page.getByRole('button', { name: /^Status:/ }).click();
    const choices = await page.getByRole('menuitem').allTextContents();
    expect(choices).toEqual([
      'All15',
      'Not admitted1',
      'Failed1',
      'Waiting for host1',
      'Scheduled3',
      'Not started1',
      'Completed6',
      'Cancelled2',
    ]);
    await page.keyboard.press('Escape');
  });

  await test.step('at the default window size the columns fit: pills whole, dates on two lines, titles shortened', async () => {
    expect(await page.evaluate(() => [innerWidth, innerHeight])).toEqual([1200, 800]);
    const fit = await table(page).evaluate((tableEl) => {
      const card = tableEl.closest('.halvern-meetings-card')!;
      const cut = [...tableEl.querySelectorAll('tbody .mantine-Badge-label')]
        // A pixel of slack: widths round to whole pixels, an ellipsis takes far more.
        .filter((label) => label.scrollWidth > label.clientWidth + 1 || label.clientWidth === 0)
        .map((label) => `${label.textContent} ${label.scrollWidth}/${label.clientWidth}`);
      // Lines of a cell's text: one line box per line of the text node.
      const lines = (el: Element) =>
        [...el.childNodes]
          .filter((n) => n.nodeType === Node.TEXT_NODE)
          .map((n) => {
            const range = document.createRange();
            range.selectNodeContents(n);
            return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
          })
          .reduce((a, b) => Math.max(a, b), 0);
      const dateLines = [...tableEl.querySelectorAll('tbody tr')]
        .map((tr) => tr.querySelectorAll('td')[3])
        .filter((td): td is HTMLTableCellElement => !!td)
        .map((td) => [...td.querySelectorAll('p')].reduce((sum, p) => sum + lines(p), 0));
      const titles = [...tableEl.querySelectorAll('tbody tr')]
        .map((tr) => tr.querySelectorAll('td')[1]?.querySelector('p'))
        .filter((p): p is HTMLParagraphElement => !!p);
      return {
        overflow: card.scrollWidth - card.clientWidth,
        cut,
        mostDateLines: Math.max(...dateLines),
        titlesWithoutFullText: titles.filter((p) => p.title !== p.textContent).length,
        truncatedTitles: titles.filter((p) => p.scrollWidth > p.clientWidth).length,
      };
    });
    expect(fit).toMatchObject({ overflow: 0, cut: [], mostDateLines: 2, titlesWithoutFullText: 0 });
    // A long title shortens rather than pushing the other columns, and a screen reader still gets all of it.
    const long = 'Quarterly business review with the whole procurement committee of Northwind Logistics International';
    await page.evaluate((text) => {
      const p = document.querySelector('tbody tr td:nth-child(2) p')!;
      p.textContent = text;
      p.setAttribute('title', text);
    }, long);
    const after = await table(page).evaluate((tableEl) => {
      const card = tableEl.closest('.halvern-meetings-card')!;
      const p = tableEl.querySelector('tbody tr td:nth-child(2) p')!;
      return { overflow: card.scrollWidth - card.clientWidth, shortened: p.scrollWidth > p.clientWidth };
    });
    expect(after).toEqual({ overflow: 0, shortened: true });
    await expect(table(page).getByRole('cell', { name: long })).toBeVisible();
    await setColorScheme(page, 'dark');
    await picture(page, 'meetings-long-title-dark.png');
    await page.reload();
    await expect(page.getByText('15 total')).toBeVisible({ timeout: 30_000 });
    await setColorScheme(page, 'light');
    await picture(page, 'meetings-light.png');
    await setColorScheme(page, 'dark');
    await picture(page, 'meetings-dark.png');
    if (process.env.HALVERN_SCREENSHOTS) {
      await page.evaluate(() => localStorage.setItem('halvern-lang', 'el'));
      await page.reload();
      await expect(page.getByRole('heading', { name: 'Συσκέψεις' })).toBeVisible({ timeout: 30_000 });
      await expect(table(page).getByRole('row')).not.toHaveCount(0);
      await setColorScheme(page, 'light');
      await picture(page, 'meetings-el-light.png');
      await page.evaluate(() => localStorage.setItem('halvern-lang', 'en'));
      await page.reload();
      await expect(page.getByText('15 total')).toBeVisible({ timeout: 30_000 });
    }
  });

  await test.step('is accessible', async () => {
    await expectAccessible(page);
  });

  await test.step('a status filter and a search narrow it', async () => {
    await chooseStatus(page, /^Completed/);
    await expect(page.getByText('Showing 1 to 6 of 6 results')).toBeVisible();
    await expect(page.getByRole('button', { name: /^Status:\s*Completed/ })).toBeVisible();
    await page.getByRole('textbox', { name: 'Search meetings by title' }).fill('demo');
    await expect(page.getByText('Showing 1 to 1 of 1 results')).toBeVisible();
    expect(await titles(page)).toEqual(['Product demo — Globex']);

    await page.getByRole('textbox', { name: 'Search meetings by title' }).fill('');
    await chooseStatus(page, /^All/);
    await expect(page.getByText('Showing 1 to 15 of 15 results')).toBeVisible();
  });

  await test.step('typed key by key, the search narrows the list and gives it back; the page size opens from the keyboard', async () => {
    const search = page.getByRole('textbox', { name: 'Search meetings by title' });
    await search.click();
    await page.keyboard.type('demo', { delay: 40 });
    await expect(search).toHaveValue('demo');
    await expect(page.getByText('Showing 1 to 2 of 2 results')).toBeVisible();
    for (const title of await titles(page)) expect(title.toLowerCase()).toContain('demo');
    for (let i = 0; i < 4; i++) await page.keyboard.press('Backspace');
    await expect(page.getByText('Showing 1 to 15 of 15 results')).toBeVisible();

    // The page size's select loads after the list is drawn; whichever is there, the keyboard opens and picks.
    const size = page.getByRole('textbox', { name: 'Meetings per page' });
    await size.focus();
    await page.keyboard.press('ArrowDown');
    await page.getByRole('option', { name: '10 / page' }).click();
    await expect(page.getByText('Showing 1 to 10 of 15 results')).toBeVisible();
    await expect(size).toBeFocused();
    await size.click();
    await page.getByRole('option', { name: '20 / page' }).click();
    await expect(page.getByText('Showing 1 to 15 of 15 results')).toBeVisible();
  });

  await test.step('the date menu, loaded after the list was drawn, opens from the keyboard and closes back to its button', async () => {
    const trigger = page.getByRole('button', { name: /^Date:/ });
    await trigger.focus();
    await page.keyboard.press('Enter');
    await expect(page.getByRole('menuitem')).not.toHaveCount(0);
    await expectAccessible(page);
    await setColorScheme(page, 'dark');
    await picture(page, 'meetings-date-menu-dark.png');
    await setColorScheme(page, 'light');
    await page.keyboard.press('Escape');
    await expect(page.getByRole('menu')).toHaveCount(0);
    await expect(trigger).toBeFocused();
  });

  await test.step('sorts by name without groups, and back by date with them', async () => {
    await page.getByRole('button', { name: 'Meeting', exact: true }).click();
    await expect(page.getByRole('columnheader', { name: 'Meeting', exact: true })).toHaveAttribute('aria-sort', 'ascending');
    await expect(table(page).getByRole('cell', { name: 'Past', exact: true })).toHaveCount(0);
    // Past meetings (everything not scheduled ahead) come alphabetically; the untitled one sorts as empty.
    const scheduled = ['Discovery call — Acme Freight', 'Demo — Pied Piper', 'Discovery — Vandelay Industries'];
    const past = (await titles(page)).filter((t) => !scheduled.includes(t));
    const named = past.filter((t) => t !== 'Untitled Meeting');
    expect(past).toEqual(['Untitled Meeting', ...[...named].sort((a, b) => a.localeCompare(b, undefined, { sensitivity: 'base' }))]);

    await page.getByRole('button', { name: 'Date', exact: true }).click();
    await expect(page.getByRole('columnheader', { name: 'Date', exact: true })).toHaveAttribute('aria-sort', 'descending');
    await expect(table(page).getByRole('cell', { name: 'Past', exact: true }).first()).toBeVisible();
  });

  await test.step('deleting a past meeting and a held one deletes the first and reports the second', async () => {
    await rowOf(page, 'Product demo — Globex').getByRole('checkbox').check();
    await rowOf(page, 'Internal pipeline review').getByRole('checkbox').check();
    await expect(page.getByText('2 selected')).toBeVisible();
    // Part of the page chosen: the page's own checkbox reads as mixed.
    await expect(page.getByRole('checkbox', { name: 'Select the meetings on this page' })).toHaveJSProperty('indeterminate', true);
    const dialog = page.getByRole('dialog', { name: 'Delete meetings?' });
    // Closed before deciding: nothing goes, and the choice is still there to act on.
    await page.getByRole('button', { name: 'Delete', exact: true }).click();
    await expect(dialog).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(dialog).toBeHidden();
    await expect(page.getByText('15 total')).toBeVisible();
    await expect(page.getByText('2 selected')).toBeVisible();
    await expect(rowOf(page, 'Product demo — Globex').getByRole('checkbox')).toBeChecked();
    await page.getByRole('button', { name: 'Delete', exact: true }).click();
    await expect(dialog.getByText('2 meetings will be removed from your history.')).toBeVisible();
    // One surface from the title down: no band of another shade behind the title.
    const shades = await dialog.evaluate((el) => {
      const header = el.querySelector('.mantine-Modal-header')!;
      return [getComputedStyle(el).backgroundColor, getComputedStyle(header).backgroundColor];
    });
    expect(shades[1]).toBe(shades[0]);
    await picture(page, 'meetings-delete-dialog.png');
    await dialog.getByRole('button', { name: 'Delete permanently' }).click();

    await expect(page.getByText('1 deleted, 1 could not be deleted')).toBeVisible();
    await expect(dialog).toBeHidden();
    await expect(page.getByText('14 total')).toBeVisible();
    await expect(rowOf(page, 'Product demo — Globex')).toHaveCount(0);
    await expect(rowOf(page, 'Internal pipeline review')).toHaveCount(1);
  });

  await test.step('a live meeting opens its widget and the live page', async () => {
    await halvern.service.control('call/start', { paused: true, notify: false });
    const live = rowOf(page, LIVE_TITLE);
    // The list polls every 15 s.
    await expect(live.getByText('Live', { exact: true })).toBeVisible({ timeout: 30_000 });
    await expect(live.getByRole('checkbox')).toBeDisabled();

    const widgetButton = live.getByRole('button', { name: 'Open in floating widget' });
    await widgetButton.click();
    const widget = await halvern.page('widget');
    await expect(widget).toHaveURL(new RegExp(`/widget/${LIVE_MEETING}$`));
    // The widget announces itself (or the 10 s limit passes) and the button is usable again.
    await expect(widgetButton).not.toHaveAttribute('data-loading', 'true', { timeout: 15_000 });

    await live.getByRole('button', { name: 'Open Live' }).click();
    await expect(page).toHaveURL(new RegExp(`/live/${LIVE_MEETING}$`));
  });

  // The list's and the widget's words load with their screens: a screen drawn before its words would have
  // asked for a message the catalog lacked, which the pages report.
  expect(halvern.pageConsole.filter((line) => line.includes('[i18n]'))).toEqual([]);
});
