import path from 'node:path';
import { expect, test } from '../support/fixtures';
import { repoDir } from '../support/paths';
import { signIn } from '../support/sign-in';

// A meeting that starts while the widget shows a live call: with auto-open on, the widget keeps the call and only
// offers the switch, by the new meeting's title; the seller's click on it moves the widget.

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

  await offer.click();
  await expect(widget).toHaveURL(new RegExp(`/widget/${OTHER}$`));
});
