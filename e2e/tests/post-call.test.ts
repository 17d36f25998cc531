import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page } from '@playwright/test';
import { expectAccessible, setColorScheme } from '../support/axe';
import { expect, test } from '../support/fixtures';
import { signIn } from '../support/sign-in';

// The post-call analysis of finished calls in the demo service: the tabs fill in, the recording plays from any
// moment, line or chapter, the timeline answers the keyboard, downloads land in the Downloads folder, and every
// recording without something to play says why. One program serves the whole walk-through.

test.describe.configure({ timeout: 420_000 });

const run = promisify(execFile);
const COMPLETED = 'evt_globex_demo';
const PENDING = 'evt_massive_onboarding';

// Set to a folder to refresh the documentation's screenshots while the tests run.
const SCREENSHOTS = process.env.HALVERN_SCREENSHOT_DIR;

async function screenshot(page: Page, name: string): Promise<void> {
  if (!SCREENSHOTS) return;
  await dismissUpdateBanner(page);
  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  await page.screenshot({ path: path.join(SCREENSHOTS, name) });
}

/** The frame's update banner belongs to the update flow and is checked there; here it only covers the view. */
async function dismissUpdateBanner(page: Page) {
  const dismiss = page.getByRole('button', { name: /^(Dismiss|Απόρριψη)$/ });
  if (await dismiss.isVisible()) await dismiss.click();
}

/** Goes to a meeting's analysis the way the app's own links do: a history entry the router follows. */
async function openAnalysis(page: Page, calendarEventId: string) {
  await page.evaluate((id) => {
    window.history.pushState({}, '', `/live/${id}?tab=analysis`);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, calendarEventId);
}

const audio = (page: Page) => page.locator('audio[data-recording-media]');
const audioTime = (page: Page) => audio(page).evaluate((el: HTMLAudioElement) => el.currentTime);
const slider = (page: Page) => page.getByRole('slider', { name: 'Call timeline' });

test('a finished call reviewed end to end: tabs, seeking, timeline, download and recording states', async ({ halvern }) => {
  await halvern.start();
  const page = await signIn(halvern);
  await page.setViewportSize({ width: 1440, height: 900 });
  await openAnalysis(page, COMPLETED);

  await test.step('the analysis fills in: influence, highlights, statistics, moments and the transcript', async () => {
    await expect(page.locator('[data-post-call-view="full"]')).toBeVisible({ timeout: 60_000 });
    await expect(page.locator('[data-influence-composite]')).toContainText('/ 10');
    await expect(page.getByRole('heading', { name: 'What you did great' })).toBeVisible();
    await expect(page.getByRole('table', { name: 'Call record' }).getByText('Talk ratio')).toBeVisible();
    await expect(page.getByRole('tab', { name: /^Coaching \d\d$/ })).toBeVisible();
    await expect(page.locator('[data-block-id]').first()).toBeVisible({ timeout: 60_000 });
    await expect(audio(page)).toHaveJSProperty('readyState', 4, { timeout: 30_000 }).catch(async () => {
      // Metadata is enough to seek; a slow machine may not have buffered the whole file.
      expect(await audio(page).evaluate((el: HTMLAudioElement) => el.readyState)).toBeGreaterThanOrEqual(1);
    });
  });

  await test.step('a moment from the rail opens its tab and seeks the real audio; the active line follows', async () => {
    await page.locator('label', { hasText: /^All moments/ }).click();
    const row = page.locator('[data-moment-id^="buyer-"]').last();
    const label = (await row.locator('.mantine-Text-root').first().textContent()) ?? '';
    const [m, s] = label.split(':').map(Number);
    await row.click();
    await expect(page.getByRole('tab', { name: /^Insights/ })).toHaveAttribute('aria-selected', 'true');
    // The row shows whole seconds; the moment may sit anywhere inside that second.
    await expect.poll(async () => Math.floor(await audioTime(page))).toBe(m * 60 + s);
    await page.locator('label', { hasText: /^Transcript$/ }).click();
    const active = page.locator('[data-block-id][data-active]');
    await expect(active).toHaveCount(1);
    const before = await active.getAttribute('data-block-id');

    const line = page.locator('[data-block-id]').first();
    await line.click();
    await expect.poll(() => audioTime(page)).toBeLessThan(m * 60 + s);
    await expect(page.locator('[data-block-id][data-active]')).not.toHaveAttribute('data-block-id', before ?? '');
  });

  await test.step('the timeline playhead answers the keyboard', async () => {
    await slider(page).focus();
    await page.keyboard.press('Home');
    await expect(slider(page)).toHaveAttribute('aria-valuenow', '0');
    await page.keyboard.press('ArrowRight');
    await expect(slider(page)).toHaveAttribute('aria-valuenow', '5000');
    await expect.poll(() => audioTime(page)).toBeCloseTo(5, 0);
    await page.keyboard.press('End');
    const total = await slider(page).getAttribute('aria-valuemax');
    await expect(slider(page)).toHaveAttribute('aria-valuenow', total ?? '');
    await page.keyboard.press('Home');
  });

  await test.step('the active line stays in view as the keys step through the call, a few lines or the whole call', async () => {
    // The whole active line inside the rail's list (none active, before the first line, counts as in view).
    const activeInView = () =>
      page.evaluate(() => {
        const list = document.querySelector('[data-post-call-view="full"] aside [role="region"]')?.getBoundingClientRect();
        const line = document.querySelector('[data-block-id][data-active]')?.getBoundingClientRect();
        if (!list) return false;
        return !line || (line.top >= list.top - 1 && line.bottom <= list.bottom + 1);
      });
    const activeId = () =>
      page.evaluate(() => document.querySelector('[data-block-id][data-active]')?.getAttribute('data-block-id') ?? null);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    const first = await activeId();
    for (let i = 0; i < 16; i++) {
      await page.keyboard.press(i % 4 === 3 ? 'Shift+ArrowRight' : 'ArrowRight');
      await expect.poll(activeInView).toBe(true);
    }
    // The steps went past the lines first in view: the list had to follow.
    expect(await activeId()).not.toBe(first);
    await slider(page).focus();
    await page.keyboard.press('End');
    await expect.poll(activeInView).toBe(true);
    await page.keyboard.press('Home');
    await expect.poll(activeInView).toBe(true);
  });

  await test.step('every tab passes axe in both schemes', async () => {
    await dismissUpdateBanner(page);
    for (const tab of [/^Overview$/, /^Coaching/, /^Insights/, /^Objections/, /^Ask Orin$/]) {
      await page.getByRole('tab', { name: tab }).click();
      await expectAccessible(page);
    }
    await page.getByRole('tab', { name: /^Overview$/ }).click();
  });

  await test.step('screenshots of the overview and the timeline', async () => {
    await page.getByRole('button', { name: /^Speakers/ }).click();
    await setColorScheme(page, 'light');
    await screenshot(page, 'post-call-overview-en-light.png');
    await setColorScheme(page, 'dark');
    await screenshot(page, 'post-call-overview-en-dark.png');
    if (SCREENSHOTS) await page.locator('[data-call-timeline]').screenshot({ path: path.join(SCREENSHOTS, 'post-call-timeline.png') });
    await page.getByRole('tab', { name: /^Coaching/ }).click();
    await page.locator('[data-moment-entry] button[aria-expanded]').first().click();
    await screenshot(page, 'post-call-coaching-en-dark.png');
    await page.evaluate(() => localStorage.setItem('halvern-lang', 'el'));
    await setColorScheme(page, 'light');
    await page.reload();
    await expect(page.locator('[data-post-call-view="full"]')).toBeVisible({ timeout: 60_000 });
    await expect(page.getByRole('tab', { name: 'Επισκόπηση' })).toBeVisible();
    // Longer Greek labels must not squeeze a region away or cut what has room.
    await page.getByRole('button', { name: /^Ομιλητές/ }).click();
    await expect(page.locator('[data-call-timeline] [data-lane]')).toHaveCount(3);
    await expect(page.locator('[data-speaker-lane]').first()).toBeVisible();
    const layout = await page.evaluate(() => {
      const title = document.querySelector('header h1')!;
      const railButtons = ['Φαρδύτερο', 'Αντιγραφή κειμένου', 'Λήψη ήχου'].map(
        (label) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)?.getBoundingClientRect().top ?? null,
      );
      const lanes = [...document.querySelectorAll('[data-call-timeline] [data-lane], [data-speaker-lane]')].map((el) => el.getBoundingClientRect().height);
      return {
        titleCut: title.scrollWidth > title.clientWidth,
        railRows: new Set(railButtons.map((top) => (top === null ? 'missing' : Math.round(top)))).size,
        flatLanes: lanes.filter((h) => h < 8).length,
        // Each heading in one family: Manrope, which carries Greek and Latin letters alike.
        headingFont: getComputedStyle(title).fontFamily.split(',')[0].replace(/["']/g, '').trim(),
      };
    });
    expect(layout).toMatchObject({ titleCut: false, flatLanes: 0, headingFont: 'Manrope' });
    // The buttons may share two rows, as in English, but never stack one per row.
    expect(layout.railRows).toBeLessThanOrEqual(2);
    expect(await page.evaluate(() => document.fonts.check('700 14px Manrope', 'PRODUCT DEMO Συσκέψεις'))).toBe(true);
    await screenshot(page, 'post-call-overview-el-light.png');
    await page.evaluate(() => localStorage.setItem('halvern-lang', 'en'));
    await page.reload();
    await expect(page.locator('[data-post-call-view="full"]')).toBeVisible({ timeout: 60_000 });
  });

  await test.step('a download lands in the Downloads folder, byte-identical to the service file', async () => {
    await page.getByRole('button', { name: 'Download recording' }).click();
    const saved = page.getByText(/^Saved to Downloads as /);
    await expect(saved).toBeVisible({ timeout: 30_000 });
    const name = ((await saved.textContent()) ?? '').replace(/^Saved to Downloads as /, '').replace(/ Show in folder$/, '');
    const file = path.join(halvern.home, 'Downloads', name);
    expect(fs.existsSync(file)).toBe(true);
    const src = await audio(page).getAttribute('src');
    const original = Buffer.from(await (await fetch(src ?? '')).arrayBuffer());
    expect(fs.readFileSync(file).equals(original)).toBe(true);
    expect(name).toMatch(/\.wav$/);
  });

  for (const [verdict, message] of [
    ['expired', 'Recording is no longer available'],
    ['failed', 'Recording could not be saved'],
    ['disabled', 'Recording is turned off for this organization'],
  ] as const) {
    await test.step(`an ${verdict} recording says so and nothing seeks`, async () => {
      await halvern.service.control('recording', { calendarEventId: COMPLETED, verdict });
      await page.reload();
      await expect(page.locator('[data-post-call-view="full"]')).toBeVisible({ timeout: 60_000 });
      await expect(page.locator(`[data-recording-message="${verdict}"]`)).toHaveText(message);
      await expect(page.getByRole('button', { name: 'Play', exact: true })).toBeDisabled();
      await expect(page.getByRole('button', { name: 'Download recording' })).toHaveCount(0);
      await slider(page).focus();
      await page.keyboard.press('End');
      await expect(slider(page)).toHaveAttribute('aria-valuenow', '0');
    });
  }

  // The analysis's words load with its tab: a tab drawn before its words would have asked for a message the
  // catalog lacked, which the pages report.
  expect(halvern.pageConsole.filter((line) => line.includes('[i18n]'))).toEqual([]);
});

/** Opens the finished call's analysis and waits until its recording can play. */
async function openPlayableReview(page: Page) {
  await page.setViewportSize({ width: 1440, height: 900 });
  await openAnalysis(page, COMPLETED);
  await expect(page.locator('[data-post-call-view="full"]')).toBeVisible({ timeout: 60_000 });
  await expect.poll(() => audio(page).evaluate((el: HTMLAudioElement) => el.readyState), { timeout: 30_000 }).toBeGreaterThanOrEqual(1);
  await dismissUpdateBanner(page);
}

const audioPaused = (page: Page) => audio(page).evaluate((el: HTMLAudioElement) => el.paused);

test('the review plays on while the recording is hidden, and copies the transcript onto the X clipboard', async ({ halvern }) => {
  await halvern.start();
  const page = await signIn(halvern);
  await openPlayableReview(page);

  await test.step('"Copy transcript" puts one line per block on the desktop clipboard', async () => {
    const first = page.locator('[data-block-id]').first();
    const [time, speaker, words] = await first
      .locator('p')
      .evaluateAll((texts) => texts.map((el) => (el.textContent ?? '').replace(/ \(You\)$/, '')));
    await page.getByRole('button', { name: 'Copy transcript' }).click();
    await expect(page.getByRole('button', { name: 'Copied' })).toBeVisible();
    const { stdout } = await run('xclip', ['-selection', 'clipboard', '-o'], { env: { ...process.env, DISPLAY: halvern.display.name } });
    const lines = stdout.split('\n');
    expect(lines.length).toBeGreaterThan(3);
    expect(lines[0]).toBe(`[${time}] ${speaker}: ${words}`);
    for (const line of lines) expect(line).toMatch(/^\[\d+:\d\d\] [^:]+: \S/);
    await expect(page.getByRole('button', { name: 'Copy transcript' })).toBeVisible({ timeout: 5_000 });
  });

  await test.step('hiding the recording collapses its column; the audio plays on from the same place', async () => {
    await page.getByRole('button', { name: 'Play', exact: true }).click();
    await expect.poll(() => audioTime(page), { timeout: 30_000 }).toBeGreaterThan(0.5);

    await page.getByRole('button', { name: 'Hide recording' }).click();
    await expect(page.getByRole('button', { name: 'Show recording' })).toBeVisible();
    await expect(page.getByRole('region', { name: 'Recording' })).toBeHidden();
    const hiddenAt = await audioTime(page);
    // Still the same element, still playing: its clock runs on and the timeline's playhead follows it.
    await expect.poll(() => audioTime(page), { timeout: 30_000 }).toBeGreaterThan(hiddenAt + 1);
    expect(await audioPaused(page)).toBe(false);
    await expect(page.getByRole('button', { name: 'Pause', exact: true })).toBeVisible();
    await expect.poll(async () => Number(await slider(page).getAttribute('aria-valuenow'))).toBeGreaterThan(hiddenAt * 1000);
    await screenshot(page, 'post-call-recording-hidden.png');

    await page.getByRole('button', { name: 'Show recording' }).click();
    await expect(page.getByRole('region', { name: 'Recording' })).toBeVisible();
    expect(await audioTime(page)).toBeGreaterThan(hiddenAt + 1);
    expect(await audioPaused(page)).toBe(false);
    await page.getByRole('button', { name: 'Pause', exact: true }).click();
    await expect.poll(() => audioPaused(page)).toBe(true);
  });

  await test.step('the player answers its keys, "?" lists them, and the speed chosen is remembered', async () => {
    // Focus on nothing in particular, as after reading the page.
    await page.locator('[data-post-call-view="full"]').click({ position: { x: 900, y: 300 } });
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press('Space');
    await expect.poll(() => audioPaused(page)).toBe(false);
    await page.keyboard.press('Space');
    await expect.poll(() => audioPaused(page)).toBe(true);
    const at = await audioTime(page);
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => audioTime(page)).toBeCloseTo(at + 5, 0);
    await page.keyboard.press('Shift+ArrowLeft');
    await expect.poll(() => audioTime(page)).toBeCloseTo(Math.max(0, at - 10), 0);
    // In the search field the keys are text.
    await page.getByRole('textbox', { name: 'Search transcript…' }).press('ArrowLeft');
    expect(await audioTime(page)).toBeCloseTo(Math.max(0, at - 10), 0);
    await page.getByRole('textbox', { name: 'Search transcript…' }).blur();

    await page.keyboard.press('Shift+?');
    const keys = page.getByRole('dialog', { name: 'Player keys' });
    await expect(keys).toContainText('Forward 15 seconds');
    await expectAccessible(page);
    await screenshot(page, 'post-call-player-keys.png');
    await page.keyboard.press('Escape');
    await expect(keys).toBeHidden();

    await page.getByRole('radiogroup', { name: 'Playback speed' }).getByText('1.5×').click();
    await expect.poll(() => audio(page).evaluate((el: HTMLAudioElement) => el.playbackRate)).toBe(1.5);
    await page.reload();
    await expect(page.locator('[data-post-call-view="full"]')).toBeVisible({ timeout: 60_000 });
    await expect.poll(() => audio(page).evaluate((el: HTMLAudioElement) => el.playbackRate)).toBe(1.5);
  });

  await test.step('a failed read of the stream address leaves the download and can be tried again', async () => {
    await halvern.service.control('fail', { path: `/live-session/${COMPLETED}/recording/stream-url`, status: 500, count: 1 });
    await page.reload();
    await expect(page.getByText("Couldn't load the recording")).toBeVisible({ timeout: 60_000 });
    await expect(page.getByRole('button', { name: 'Download recording' })).toBeVisible();
    await expectAccessible(page);
    await screenshot(page, 'post-call-recording-address-failed.png');
    await page.getByRole('region', { name: 'Recording' }).getByRole('button', { name: 'Try again' }).click();
    await expect.poll(() => audio(page).evaluate((el: HTMLAudioElement) => el.readyState), { timeout: 30_000 }).toBeGreaterThanOrEqual(1);
  });
});

test('a pending analysis shows its line and fills in by itself once the service finishes', async ({ halvern }) => {
  await halvern.start();
  const page = await signIn(halvern);
  await openAnalysis(page, PENDING);
  await expect(page.getByText('Session review will be available after the call ends.')).toBeVisible({ timeout: 60_000 });
  await halvern.service.control('call/analysis-ready', { calendarEventId: PENDING });
  // The review is read again every 15 s until it is final.
  await expect(page.locator('[data-post-call-view="full"]')).toBeVisible({ timeout: 45_000 });
  await expect(page.locator('[data-influence-composite]')).toBeVisible();
});

test('the transcript column tells a dropped or refused stream from a call without a transcript', async ({ halvern }) => {
  await halvern.start();
  const page = await signIn(halvern);
  await page.setViewportSize({ width: 1440, height: 900 });
  const stream = `/live-session/${COMPLETED}/stream/transcript`;
  const clearFaults = () => fetch(`${halvern.service.url}/__control/faults`, { method: 'DELETE' });
  const empty = page.getByText('No transcript was saved for this call.');

  // Dropped before its first line, again and again: it opens each time, so it is coming back.
  await halvern.service.control('fail', { path: stream, mode: 'drop', afterEvents: 0, count: 1000 });
  await openAnalysis(page, COMPLETED);
  await expect(page.locator('[data-post-call-view="full"]')).toBeVisible({ timeout: 60_000 });
  await expect(page.getByRole('status').filter({ hasText: 'Reconnecting…' })).toBeVisible({ timeout: 30_000 });
  await expect(empty).toHaveCount(0);

  // Refused at every attempt: after a few it has failed, and says so with a way to try again.
  await clearFaults();
  await halvern.service.control('fail', { path: stream, status: 503, count: 1000 });
  const failed = page.getByRole('alert').filter({ hasText: "Couldn't load the transcript" });
  await expect(failed).toBeVisible({ timeout: 90_000 });
  await expect(empty).toHaveCount(0);
  await screenshot(page, 'post-call-transcript-failed.png');

  // Once the service answers again, "Try again" brings the lines.
  await clearFaults();
  await failed.getByRole('button', { name: 'Try again' }).click();
  await expect(page.locator('[data-block-id]').first()).toBeVisible({ timeout: 30_000 });
  await expect(failed).toHaveCount(0);
  await expect(empty).toHaveCount(0);
});

test('"Copy link to this moment" puts a link on the X clipboard that opens the review at that moment', async ({ halvern }) => {
  await halvern.start();
  const page = await signIn(halvern);
  await openPlayableReview(page);

  // A line well into the call: its link names the meeting and the line's start.
  const line = page.locator('[data-block-id]').nth(4);
  await line.locator('..').getByRole('button', { name: 'Copy link to this moment' }).click();
  await expect(page.getByRole('status').filter({ hasText: 'Link copied' })).toBeAttached();
  await screenshot(page, 'post-call-moment-link-copied.png');
  await expectAccessible(page);
  const { stdout } = await run('xclip', ['-selection', 'clipboard', '-o'], { env: { ...process.env, DISPLAY: halvern.display.name } });
  const match = /^halvern:\/\/live\/evt_globex_demo\?tab=analysis&t=(\d+)$/.exec(stdout.trim());
  expect(match, stdout).not.toBeNull();
  const atSeconds = Number(match![1]) / 1000;
  expect(atSeconds).toBeGreaterThan(1);
  expect(await audioTime(page)).toBeLessThan(atSeconds - 0.5); // copying did not seek

  // Elsewhere in the program, the link opened from the desktop (a second start hands it over) shows the review
  // with the recording at that moment.
  await page.evaluate(() => {
    window.history.pushState({}, '', '/');
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
  await expect(page.locator('[data-post-call-view="full"]')).toHaveCount(0);
  expect((await halvern.startSecond([stdout.trim()])).code).toBe(0);
  await expect(page).toHaveURL(`app://localhost/live/${COMPLETED}?tab=analysis&t=${match![1]}`);
  await expect(page.locator('[data-post-call-view="full"]')).toBeVisible({ timeout: 60_000 });
  await expect.poll(async () => Math.abs((await audioTime(page)) - atSeconds), { timeout: 30_000 }).toBeLessThan(0.3);
});
