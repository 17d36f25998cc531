import path from 'node:path';
import { expectAccessible } from '../support/axe';
import { expect, test } from '../support/fixtures';
import { repoDir } from '../support/paths';
import { signIn } from '../support/sign-in';

// The widget opened by itself (auto-open at a meeting's start): it takes neither the keyboard from the window the
// seller is typing in nor a live call from the seller; it only offers the switch, by the new meeting's title, and
// the seller's click on it moves the widget.

const MEETING = 'evt_discovery_acme';
const OTHER = 'evt_umbrella_intro';
const OTHER_TITLE = 'Intro — Umbrella Corp';

test.describe.configure({ timeout: 240_000 });

test('auto-open never replaces a live call: the widget offers "Switch to <meeting>"', async ({ halvern }) => {
  await halvern.display.startCompositor();
  await halvern.start();
  const main = await signIn(halvern);
  await main.getByRole('button', { name: 'Account and preferences' }).click();
  await main.getByRole('menuitemcheckbox', { name: /Auto-open widget/ }).click();
  await expect(main.getByText('Opens when the bot joins')).toBeVisible();
  await main.keyboard.press('Escape');

  await halvern.service.control('call/start', { paused: true });
  await main.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
  await main.evaluate(async (calendarEventId) => {
    await window.halvernHost.invoke('open_widget_window', { calendarEventId, width: 460, height: 240 });
  }, MEETING);
  const widget = await halvern.page('widget');
  await expect(widget.locator('[data-widget-status]')).toHaveText('LIVE', { timeout: 30_000 });

  await halvern.service.control('notify', { notificationId: 'ntf-other', type: 'meeting-starting', calendarEventId: OTHER, title: OTHER_TITLE });
  const offer = widget.getByRole('button', { name: `Switch to ${OTHER_TITLE}` });
  await expect(offer).toBeVisible({ timeout: 30_000 });
  await expect(widget).toHaveURL(new RegExp(`/widget/${MEETING}$`));
  await expect(widget.locator('[data-widget-status]')).toHaveText('LIVE');
  if (process.env.HALVERN_SCREENSHOTS) {
    await widget.screenshot({ path: path.join(repoDir, 'docs', 'screenshots', 'widget-switch-offer.png') });
  }

  await expectAccessible(widget, { schemes: ['light', 'dark'] });
  await offer.click();
  await expect(widget).toHaveURL(new RegExp(`/widget/${OTHER}$`));
});

test('a widget re-targeted by itself leaves the keyboard focus where the seller is typing', async ({ halvern }) => {
  await halvern.display.startCompositor();
  await halvern.start();
  const main = await signIn(halvern);
  await main.getByRole('button', { name: 'Account and preferences' }).click();
  await main.getByRole('menuitemcheckbox', { name: /Auto-open widget/ }).click();
  await main.keyboard.press('Escape');
  // A widget from an earlier meeting is open (its call is not live, so the new meeting takes it over).
  await main.evaluate(async (calendarEventId) => {
    await window.halvernHost.invoke('open_widget_window', { calendarEventId, width: 460, height: 240 });
  }, 'evt_globex_demo');
  const widget = await halvern.page('widget');
  await expect(widget.getByRole('main', { name: 'Orin live coaching' })).toBeVisible({ timeout: 30_000 });

  // The main window stands in for the video call: the seller's window, active and typed in.
  const x = halvern.display;
  const mainId = (await x.xdotool('search', '--onlyvisible', '--name', 'Halvern')).trim().split('\n')[0];
  await x.xdotool('windowactivate', '--sync', mainId);
  await expect.poll(async () => (await x.xdotool('getactivewindow')).trim()).toBe(mainId);

  await halvern.service.control('notify', { notificationId: 'ntf-self', type: 'meeting-starting', calendarEventId: OTHER, title: OTHER_TITLE });
  await expect(widget).toHaveURL(new RegExp(`/widget/${OTHER}$`), { timeout: 30_000 });
  // The widget has drawn the new meeting: by then a focus request would have reached the window manager.
  await widget.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  expect((await x.xdotool('getactivewindow')).trim()).toBe(mainId);
  await main.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  expect((await x.xdotool('getactivewindow')).trim()).toBe(mainId);
});
