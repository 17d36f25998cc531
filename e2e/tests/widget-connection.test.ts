import path from 'node:path';
import type { Page } from '@playwright/test';
import { expectAccessible, setColorScheme } from '../support/axe';
import { expect, test } from '../support/fixtures';
import { repoDir } from '../support/paths';
import { signIn } from '../support/sign-in';
import { shootWidget } from '../support/widget-shot';

// What the seller is told when the coaching stream is lost: the demo service refuses the stream a few times, and
// the live page's top bar and the widget say so in words, with the wait, until the stream is back.

const MEETING = 'evt_discovery_acme';
const COACHING_PATH = `/live-session/${MEETING}/stream/coaching`;
const screenshotDir = path.join(repoDir, 'docs', 'screenshots');

test.describe.configure({ timeout: 240_000 });

async function openWidget(main: Page) {
  await main.evaluate(async (calendarEventId) => {
    await window.halvernHost.invoke('open_widget_window', { calendarEventId, width: 460, height: 240 });
  }, MEETING);
}


test('a refused coaching stream is told in words on the live page and in the widget until it is back', async ({ halvern }) => {
  await halvern.display.startCompositor();
  await halvern.start();
  const main = await signIn(halvern);
  await halvern.service.control('call/start', { paused: true });

  await test.step('the live page says it is reconnecting, then nothing once the stream is open', async () => {
    await halvern.service.control('fail', { path: COACHING_PATH, status: 503, count: 2 });
    await main.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
    const connection = main.getByTestId('live-connection');
    await expect(connection).toHaveText(/^Reconnecting in \d+ s$/, { timeout: 20_000 });
    if (process.env.HALVERN_SCREENSHOTS) await main.screenshot({ path: path.join(screenshotDir, 'live-top-bar-reconnecting.png') });
    await expect(connection).toHaveCount(0, { timeout: 40_000 });
  });

  await test.step('the widget: reconnecting, then unreachable, then live, the dot pulsing only when live', async () => {
    // Four refusals: waits of 3, 6 and 12 s, the last of them told as the service being unreachable.
    await halvern.service.control('fail', { path: COACHING_PATH, status: 503, count: 4 });
    await openWidget(main);
    const widget = await halvern.page('widget');
    const root = widget.getByRole('main', { name: 'Orin live coaching' });
    const status = root.locator('[data-widget-status]');
    await expect(status).toHaveText(/^Reconnecting in \d+ s$/, { timeout: 20_000 });
    await expect(root.locator('[data-widget-dot-pulsing]')).toHaveCount(0);
    await setColorScheme(widget, 'dark');
    await shootWidget(halvern, widget, 'widget-reconnecting-dark.png');

    await expect(root).toHaveAttribute('data-widget-connection', 'unreachable', { timeout: 30_000 });
    await expect(status).toHaveText(/^Service unreachable, retry in \d+ s$|^Stopped: service unreachable$/);
    await expect(root.locator('[data-widget-dot-pulsing]')).toHaveCount(0);
    await expect(widget.locator('[data-connection-announcer]')).toHaveText('Coaching stopped: the service is unreachable');
    await setColorScheme(widget, 'light');
    await shootWidget(halvern, widget, 'widget-unreachable-light.png');
    await expectAccessible(widget, { schemes: ['light', 'dark'] });

    await expect(status).toHaveText('LIVE', { timeout: 60_000 });
    await expect(root.locator('[data-widget-dot-pulsing]')).toHaveCount(1);
    await expect(widget.locator('[data-connection-announcer]')).toHaveText('Coaching is live');
  });
});
