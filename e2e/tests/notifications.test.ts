import path from 'node:path';
import { expect, test } from '../support/fixtures';
import type { Halvern } from '../support/halvern';
import { NotificationDaemon } from '../support/notification-daemon';
import { repoDir } from '../support/paths';
import { signIn } from '../support/sign-in';

/** Signs in with a credential store and a notification daemon on the program's session bus. */
async function startWithDaemon(halvern: Halvern): Promise<NotificationDaemon> {
  halvern.withKeyring = true;
  await halvern.start();
  const bus = String(halvern.env().DBUS_SESSION_BUS_ADDRESS);
  return NotificationDaemon.start(bus, halvern.display.name, halvern.home);
}

async function notify(halvern: Halvern, notificationId: string, type: string, calendarEventId: string, title: string) {
  await halvern.service.control('notify', { notificationId, type, calendarEventId, title });
}

const TITLE = 'Discovery call — Acme <> Northwind & Co';

async function streamConnections(halvern: Halvern): Promise<number> {
  const requests = await halvern.service.control<unknown[]>('requests?path=/notifications/stream');
  return requests.length;
}

test.describe('desktop notifications', () => {
  test('a meeting toast opens the widget, an analysis toast shows the analysis, each shown once', async ({
    halvern,
  }) => {
    const daemon = await startWithDaemon(halvern);
    try {
      const main = await signIn(halvern);
      await expect.poll(() => streamConnections(halvern)).toBeGreaterThan(0);
      await halvern.invoke('main', 'window|hide');

      // The same notification twice: one toast. Markup characters in the title stay text.
      await notify(halvern, 'ntf-meeting-1', 'meeting-starting', 'evt_discovery_acme', TITLE);
      await notify(halvern, 'ntf-meeting-1', 'meeting-starting', 'evt_discovery_acme', TITLE);
      await expect.poll(() => daemon.notifyCalls().length).toBe(1);
      expect(daemon.notifyCalls()[0]).toEqual({
        appName: 'Halvern',
        summary: `Meeting: ${TITLE}`,
        // dunst reads bodies as markup, so the title arrives escaped and is drawn as typed.
        body: 'Want Orin to coach you on &quot;Discovery call — Acme &lt;&gt; Northwind &amp; Co&quot;?',
        actions: ['default', 'Join Meeting', 'open', 'Join Meeting'],
        hints: { 'desktop-entry': 'com.halvern.app' },
      });
      await expect.poll(() => daemon.displayed()).toBe(1);
      await new Promise((r) => setTimeout(r, 500)); // let dunst draw before the screen is read
      // The daemon draws it at the top right of the screen.
      halvern.display.screenshot(path.join(repoDir, 'docs', 'screenshots', 'notification-meeting-starting.png'), {
        x: 1116,
        y: 8,
        width: 476,
        height: 136,
      });

      // A click on the body, with the main window in the tray: the widget opens on that meeting.
      await daemon.clickBody();
      const widget = await halvern.page('widget');
      await expect(widget).toHaveURL(/\/widget\/evt_discovery_acme$/);
      expect(await halvern.invoke('main', 'window|is_visible')).toEqual({ ok: true, value: false });
      expect(halvern.stderr).toContain('[notification] response=ClickedBody id=ntf-meeting-1');

      await notify(halvern, 'ntf-analysis-1', 'post-call-analysis-ready', 'evt_globex_demo', 'Globex demo');
      await expect.poll(() => daemon.notifyCalls().length).toBe(2);
      expect(daemon.notifyCalls()[1]).toMatchObject({
        summary: 'Call analysis ready',
        body: 'Your coaching report for &quot;Globex demo&quot; is ready.',
        actions: ['default', 'View Call Analysis', 'open', 'View Call Analysis'],
      });
      await expect.poll(() => daemon.displayed()).toBe(1);
      await daemon.clickBody();
      await expect(main).toHaveURL(/\/live\/evt_globex_demo\?tab=analysis$/);
      await expect.poll(async () => (await halvern.invoke('main', 'window|is_visible')).value).toBe(true);
    } finally {
      await daemon.stop();
    }
  });

  test('a click on a meeting toast moves an open widget off a live call and gives it the keyboard', async ({ halvern }) => {
    const daemon = await startWithDaemon(halvern);
    try {
      const main = await signIn(halvern);
      await expect.poll(() => streamConnections(halvern)).toBeGreaterThan(0);
      await halvern.service.control('call/start', { paused: true, notify: false });
      await main.evaluate(async () => {
        await window.halvernHost.invoke('open_widget_window', { calendarEventId: 'evt_discovery_acme', width: 460, height: 240 });
      });
      const widget = await halvern.page('widget');
      await expect(widget.locator('[data-widget-status]')).toHaveText('LIVE', { timeout: 30_000 });

      // The seller types in another window (the main window stands in for the video call).
      const x = halvern.display;
      const mainId = (await x.visibleWindows('Halvern'))[0];
      await x.xdotool('windowactivate', '--sync', mainId);
      await expect.poll(() => x.xdotool('getactivewindow')).toBe(mainId);

      // The toast alone changes nothing: the widget stays on its live call and the keyboard where it was.
      await notify(halvern, 'ntf-other', 'meeting-starting', 'evt_umbrella_intro', 'Intro — Umbrella Corp');
      await expect.poll(() => daemon.displayed()).toBe(1);
      await expect(widget).toHaveURL(/\/widget\/evt_discovery_acme$/);
      expect(await x.xdotool('getactivewindow')).toBe(mainId);

      // The seller's click is the seller's choice: the widget follows it, even off a live call, and comes forward.
      await daemon.clickBody();
      await expect(widget).toHaveURL(/\/widget\/evt_umbrella_intro$/, { timeout: 20_000 });
      await expect(widget.locator('[data-widget-switch-offer]')).toHaveCount(0);
      await expect.poll(() => x.xdotool('getactivewindow')).not.toBe(mainId);
      expect(await halvern.invoke('widget', 'window|is_focused')).toEqual({ ok: true, value: true });
    } finally {
      await daemon.stop();
    }
  });

  test('auto-open needs no click; a notification seen before a restart stays quiet', async ({ halvern }) => {
    const daemon = await startWithDaemon(halvern);
    try {
      const main = await signIn(halvern);
      await main.getByRole('button', { name: 'Account and preferences' }).click();
      await main.getByRole('menuitemcheckbox', { name: /Auto-open widget/ }).click();
      await expect(main.getByText('Opens when the bot joins')).toBeVisible();

      await notify(halvern, 'ntf-a', 'meeting-starting', 'evt_auto', 'Auto call');
      await expect(await halvern.page('widget')).toHaveURL(/\/widget\/evt_auto$/);
      await expect.poll(() => daemon.notifyCalls().length).toBe(1);

      await halvern.stop();
      const before = await streamConnections(halvern);
      await halvern.start();
      await expect.poll(() => streamConnections(halvern)).toBeGreaterThan(before);
      await notify(halvern, 'ntf-a', 'meeting-starting', 'evt_auto', 'Auto call');
      await notify(halvern, 'ntf-b', 'post-call-analysis-ready', 'evt_auto', 'Auto call');
      await expect.poll(() => daemon.notifyCalls().map((c) => c.summary)).toEqual([
        'Meeting: Auto call',
        'Call analysis ready',
      ]);

      // The daemon vanishes: the next notification falls back to the tray and nothing else breaks.
      await daemon.kill();
      await notify(halvern, 'ntf-c', 'post-call-analysis-ready', 'evt_auto', 'Auto call');
      await expect.poll(() => halvern.stderr).toContain('[notification] Windows toast failed: ');
      expect(halvern.process?.running).toBe(true);
    } finally {
      await daemon.stop();
    }
  });
});
