import type { Page } from '@playwright/test';
import { expectAccessible, setColorScheme } from '../support/axe';
import { expect, test } from '../support/fixtures';
import type { Halvern } from '../support/halvern';
import { serviceStream } from '../support/service-stream';
import { signIn } from '../support/sign-in';
import { shootWidget } from '../support/widget-shot';

// The widget's panel fits what it shows: no empty band between the feed and the question box, a window that grows
// to its content (and no further), and no "Listening..." under a tip that is already on screen. English and Greek,
// light and dark, on a display with a compositor (the glass look).

const MEETING = 'evt_discovery_acme';
const COACHING_PATH = `/live-session/${MEETING}/stream/coaching`;

test.describe.configure({ timeout: 300_000 });

/** Opens the widget from the main window the way the app does the first time: 460 wide, at the automatic height. */
async function openWidget(main: Page) {
  await main.evaluate(async (calendarEventId) => {
    await window.halvernHost.invoke('open_widget_window', { calendarEventId, width: 460, height: 240 });
  }, MEETING);
}

/** Where the panel's parts sit, in the widget's own pixels. */
async function layout(widget: Page) {
  return widget.evaluate(() => {
    const rect = (selector: string) => document.querySelector(selector)?.getBoundingClientRect() ?? null;
    const feed = document.querySelector('[data-widget-feed]') as HTMLElement | null;
    const box = rect('[data-widget-feed] ~ div');
    const panel = feed?.parentElement ?? null;
    const last = panel?.lastElementChild?.getBoundingClientRect() ?? null;
    return {
      windowHeight: innerHeight,
      feedBottom: feed ? feed.getBoundingClientRect().bottom : null,
      feedOverflow: feed ? feed.scrollHeight - feed.clientHeight : null,
      boxTop: box ? box.top : null,
      panelBottom: panel ? panel.getBoundingClientRect().bottom : null,
      panelPaddingBottom: panel ? parseFloat(getComputedStyle(panel).paddingBottom) : 0,
      contentBottom: last ? last.bottom : null,
    };
  });
}

/** The panel fits its content: the box right under the feed, and no more room below the box than the padding. */
async function expectFitted(halvern: Halvern, widget: Page, what: string) {
  let last = '';
  await expect
    .poll(
      async () => {
        const l = await layout(widget);
        last = JSON.stringify(l);
        const bandUnderFeed = l.boxTop! - l.feedBottom!;
        // The window opens at 240 and never shrinks; above that it is as tall as the content (within the 8 px that a
        // resize is not worth).
        const spare = l.windowHeight - l.contentBottom! - l.panelPaddingBottom;
        return bandUnderFeed <= 8 && (l.windowHeight <= 240 || spare < 8) && spare > -1 && l.feedOverflow! <= 0;
      },
      { message: `${what}: the panel fits its content`, timeout: 20_000 },
    )
    .toBe(true)
    .catch((error: Error) => {
      throw new Error(`${error.message}\nlast layout: ${last}`);
    });
  void halvern;
}


test('the widget fits what it shows, and says "Listening..." only while nothing else is on screen', async ({ halvern }) => {
  await halvern.display.startCompositor();
  await halvern.start();
  const main = await signIn(halvern);
  await halvern.service.control('call/start', { paused: true });
  const coaching = await serviceStream(halvern.service, COACHING_PATH);
  await main.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
  await expect(main).toHaveURL(new RegExp(`/live/${MEETING}$`));
  await openWidget(main);
  let widget = await halvern.page('widget');

  await test.step('before the first tip: "Listening...", the box right under it', async () => {
    await expect(widget.getByText('Listening...')).toBeVisible({ timeout: 30_000 });
    await expectFitted(halvern, widget, 'listening');
    await setColorScheme(widget, 'dark');
    await shootWidget(halvern, widget, 'widget-listening-en-dark.png', { x: 12, y: 100 });
  });

  await test.step('with a tip on screen: no "Listening...", and the window grows to the tip, the buyers and the box', async () => {
    await halvern.service.control('call/advance', { chunks: 14 });
    await expect.poll(() => coaching.of('coaching.turn').length, { timeout: 30_000 }).toBeGreaterThanOrEqual(2);
    await expect(widget.getByRole('article', { name: 'Orin tip' })).toBeVisible({ timeout: 20_000 });
    await expect(widget.getByRole('region', { name: "Who's on" })).toBeVisible({ timeout: 20_000 });
    await expect(widget.getByText('Listening...')).toHaveCount(0);
    await expect(widget.getByText("I'll surface a play when something important happens.")).toHaveCount(0);
    await expectFitted(halvern, widget, 'a tip and the buyers');
    for (const scheme of ['dark', 'light'] as const) {
      await setColorScheme(widget, scheme);
      await shootWidget(halvern, widget, `widget-tip-en-${scheme}.png`, { x: 12, y: 100 });
    }
    await expectAccessible(widget, { schemes: ['light', 'dark'] });
  });

  await test.step('in Greek too', async () => {
    await widget.evaluate(() => localStorage.setItem('halvern-lang', 'el'));
    await widget.reload();
    widget = await halvern.page('widget');
    await expect(widget.getByText('Συμβουλή του Orin')).toBeVisible({ timeout: 30_000 });
    await expect(widget.locator('[data-widget-feed]')).not.toContainText(/\S/);
    await expectFitted(halvern, widget, 'Greek');
    for (const scheme of ['light', 'dark'] as const) {
      await setColorScheme(widget, scheme);
      await shootWidget(halvern, widget, `widget-tip-el-${scheme}.png`, { x: 12, y: 100 });
    }
    await expectAccessible(widget, { schemes: ['dark'] });
  });

  coaching.close();
});
