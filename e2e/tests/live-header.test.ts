import path from 'node:path';
import type { Page } from '@playwright/test';
import { expectAccessible } from '../support/axe';
import { expect, test } from '../support/fixtures';
import { dockTipText, startPausedCall } from '../support/live-page';
import { repoDir } from '../support/paths';

// The live page's header at the window's default size, in English and Greek: the meeting's title shows whole, and
// the header's clock, the transcript's times and the dock's tip time read on one clock. The demo's call is played a
// step at a time, far ahead of the wall clock, which is what used to set them apart.

const MEETING = 'evt_discovery_acme';
const LIVE_PAGE = '[data-live-session-page]';
const screenshotDir = path.join(repoDir, 'docs', 'screenshots');

test.describe.configure({ timeout: 300_000 });

/** "mm:ss" or "hh:mm:ss" as seconds; NaN for anything else. */
function seconds(text: string): number {
  const parts = text.trim().split(':').map(Number);
  if (parts.length < 2 || parts.some((n) => !Number.isInteger(n))) return Number.NaN;
  return parts.reduce((sum, n) => sum * 60 + n, 0);
}

/** The title's widths: drawn whole when its text is no wider than its box. */
async function titleFit(page: Page) {
  return page.locator(`${LIVE_PAGE} header h1`).evaluate((el) => ({
    scroll: el.scrollWidth,
    client: el.clientWidth,
    text: el.textContent,
    tooltip: el.getAttribute('title'),
  }));
}

/** The time label of the newest line the page shows, and the header's clock, read in one go. */
async function clockAgainstNewestLine(page: Page) {
  return page.evaluate(() => {
    const rows = [...document.querySelectorAll('[data-chunk-seq]')];
    const last = rows.at(-1);
    const label = /(?<!\d)\d{2}:\d{2}(?!\d)/.exec(last?.textContent ?? '')?.[0] ?? '';
    const clock = document.querySelector('[role="timer"]')?.textContent ?? '';
    return { label, clock };
  });
}

async function showAs(page: Page, scheme: 'light' | 'dark', lang: 'en' | 'el') {
  await page.evaluate(
    ([s, l]) => {
      localStorage.setItem('halvern-desktop-color-scheme', s);
      localStorage.setItem('halvern-lang', l);
    },
    [scheme, lang],
  );
  await page.reload();
  await expect(page.locator(LIVE_PAGE)).toBeVisible({ timeout: 60_000 });
  await expect(page.locator('[data-chunk-seq]').first()).toBeVisible({ timeout: 60_000 });
  await expect(page.locator('html')).toHaveAttribute('lang', lang);
}

test('the live header: the whole title at the default size and one clock for header, lines and tips', async ({ halvern }) => {
  const { page, transcript, coaching } = await startPausedCall(halvern);

  await page.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
  await expect(page).toHaveURL(new RegExp(`/live/${MEETING}$`));
  expect(await page.evaluate(() => [innerWidth, innerHeight])).toEqual([1200, 800]);
  // The script runs 14 lines at once: the call's own clock jumps well past the wall clock's.
  await halvern.service.control('call/advance', { chunks: 14 });
  await expect.poll(() => transcript.of('transcript.chunk').length).toBe(14);
  await expect.poll(() => coaching.of('coaching.turn').filter((t: { source: string }) => t.source === 'auto').length).toBe(2);
  await expect(dockTipText(page)).toBeVisible({ timeout: 30_000 });

  for (const [scheme, lang] of [
    ['light', 'en'],
    ['dark', 'en'],
    ['light', 'el'],
    ['dark', 'el'],
  ] as const) {
    await test.step(`${lang}, ${scheme}: the title shows whole, the clocks agree`, async () => {
      await showAs(page, scheme, lang);
      await expect(page.locator(`[data-chunk-seq]`).last()).toBeVisible();
      await expect(page.getByRole('timer')).not.toHaveText('--:--');
      if (process.env.HALVERN_SCREENSHOTS) {
        await page.screenshot({ path: path.join(screenshotDir, `live-header-${lang}-${scheme}.png`) });
      }
      const fit = await titleFit(page);
      expect(fit.text).toMatch(/discovery call/i);
      expect.soft(fit.scroll, `title "${fit.text}" ${fit.scroll} px in a ${fit.client} px box`).toBeLessThanOrEqual(fit.client);
      expect.soft(fit.tooltip).toBeNull();

      // The header never reads less than the newest line's time: the call has got at least that far.
      const { label, clock } = await clockAgainstNewestLine(page);
      expect(seconds(label), `newest line "${label}"`).not.toBeNaN();
      expect.soft(seconds(clock), `header ${clock} beside a line at ${label}`).toBeGreaterThanOrEqual(seconds(label));


      // The dock's tip reads the time of the line that prompted it.
      const latest = coaching.of('coaching.turn').filter((t: { source: string }) => t.source === 'auto').at(-1) as {
        transcriptAnchorSeq: number;
      };
      const anchorText = await page.locator(`[data-chunk-seq="${latest.transcriptAnchorSeq}"]`).textContent();
      const anchorLabel = /(?<!\d)\d{2}:\d{2}(?!\d)/.exec(anchorText ?? '')?.[0] ?? 'missing';
      await expect.soft(page.getByTestId('dock-tip-time')).toHaveText(anchorLabel);
      if (scheme === 'dark' || lang === 'en') await expectAccessible(page, { schemes: [scheme] });
    });
  }

  await test.step('a title longer than the bar is cut, with the whole of it as its tooltip', async () => {
    await halvern.invoke('main', 'window|set_size', { width: 900, height: 800 });
    await expect.poll(() => page.evaluate(() => innerWidth)).toBe(900);
    await expect.poll(async () => (await titleFit(page)).tooltip).toMatch(/discovery call/i);
    const fit = await titleFit(page);
    expect(fit.scroll).toBeGreaterThan(fit.client);
    // The tabs and the clock keep their room whole.
    const tabs = await page.getByRole('radiogroup').evaluate((el) => el.scrollWidth - el.clientWidth);
    expect(tabs).toBeLessThanOrEqual(0);
    await expect(page.getByRole('timer')).toBeInViewport({ ratio: 1 });
    if (process.env.HALVERN_SCREENSHOTS) await page.screenshot({ path: path.join(screenshotDir, 'live-header-el-dark-900.png') });
  });

  transcript.close();
  coaching.close();
});
