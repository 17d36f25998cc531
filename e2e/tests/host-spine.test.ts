import fs from 'node:fs';
import path from 'node:path';
import { expect, test } from '../support/fixtures';
import type { Halvern } from '../support/halvern';

async function mainVisible(h: Halvern): Promise<boolean> {
  const r = await h.invoke('main', 'window|is_visible');
  expect(r.ok).toBe(true);
  return (r as { value: boolean }).value;
}

async function mainWindowId(h: Halvern): Promise<string> {
  const ids = await h.display.visibleWindows('Halvern');
  expect(ids.length).toBe(1);
  return ids[0];
}

test.describe('tray and main window', () => {
  test('starts hidden with --hidden and "Show Halvern" in the tray menu reveals it', async ({ halvern }) => {
    await halvern.start(['--hidden']);
    await halvern.page('main');
    expect(await mainVisible(halvern)).toBe(false);
    expect(await halvern.display.visibleWindows('Halvern')).toEqual([]);

    // Signed out, the sign-in screen gives the window its compact size, even while hidden.
    const hiddenSize = { ok: true, value: { width: 440, height: 640 } };
    await expect.poll(() => halvern.invoke('main', 'window|inner_size')).toEqual(hiddenSize);

    // The tray menu's first item is "Show Halvern".
    await halvern.display.chooseTrayMenuItem(1);
    await expect.poll(() => mainVisible(halvern)).toBe(true);
    // It comes back at the size it had, not at some default.
    await expect
      .poll(async () => {
        const geometry = await halvern.display.geometry(await mainWindowId(halvern));
        return { ok: true, value: { width: geometry.width, height: geometry.height } };
      })
      .toEqual(hiddenSize);
  });

  test('closing the main window hides it to the tray and the program keeps running', async ({ halvern }) => {
    await halvern.start();
    const page = await halvern.page('main');
    await page.evaluate(() => ((window as unknown as { marker: number }).marker = 42));
    const id = await mainWindowId(halvern);
    await halvern.display.xdotool('windowactivate', '--sync', id);
    await halvern.display.xdotool('key', '--window', id, 'alt+F4');
    await expect.poll(() => mainVisible(halvern)).toBe(false);
    expect(halvern.process!.running).toBe(true);

    // A left click on the tray icon brings back the same page, state included.
    await halvern.display.clickTrayIcon(1);
    await expect.poll(() => mainVisible(halvern)).toBe(true);
    expect(await page.evaluate(() => (window as unknown as { marker: number }).marker)).toBe(42);
  });

  test('a second start hands its deep link to the running program, reveals it and exits', async ({ halvern }) => {
    await halvern.start(['--hidden']);
    const links = await halvern.recordEvents('main', 'deep-link://new-url');
    const second = await halvern.startSecond(['halvern://live/abc?tab=analysis']);
    expect(second.code).toBe(0);
    await expect.poll(links).toEqual([['halvern://live/abc?tab=analysis']]);
    await expect.poll(() => mainVisible(halvern)).toBe(true);
    expect(halvern.process!.running).toBe(true);
  });

  test('registers the login item at every start', async ({ halvern }) => {
    const entry = path.join(halvern.configDir, 'autostart', 'com.halvern.app.desktop');
    await halvern.start();
    await halvern.page('main');
    expect(fs.readFileSync(entry, 'utf8')).toMatch(new RegExp(`^Exec=.*halvern"? --hidden$`, 'm'));
    await halvern.stop();

    fs.rmSync(entry);
    await halvern.start();
    await halvern.page('main');
    await expect.poll(() => fs.existsSync(entry)).toBe(true);
  });

  test('"Quit" in the tray menu ends the program with status 0 and closes the widget too', async ({ halvern }) => {
    await halvern.start();
    expect((await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'abc' })).ok).toBe(true);
    await halvern.page('widget');
    // The second item is "Quit".
    await halvern.display.chooseTrayMenuItem(2);
    expect(await Promise.race([halvern.process!.exited, new Promise((r) => setTimeout(() => r('still running'), 15_000))])).toBe(0);
  });
});

test.describe('widget window', () => {
  test('opens at 460 x 240 in the top-right corner of the screen on the widget route, then re-targets without a new window', async ({ halvern }) => {
    await halvern.start();
    const navigate = await halvern.recordEvents('main', 'widget:navigate');
    const ready = await halvern.recordEvents('main', 'widget:ready');

    expect(await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'abc', width: null })).toEqual({ ok: true, value: null });
    const widget = await halvern.page('widget');
    expect(new URL(widget.url()).pathname).toBe('/widget/abc');
    const size = await halvern.invoke('widget', 'window|inner_size');
    const scale = ((await halvern.invoke('widget', 'window|scale_factor')) as { value: number }).value;
    expect(size).toEqual({ ok: true, value: { width: 460 * scale, height: 240 * scale } });
    // A first open sits 16 px inside the top-right corner of the work area; the display is 1600 wide and has no panel
    // at the top (the tray sits at the bottom). Where it goes after that is the widget tests' business.
    expect(await halvern.invoke('widget', 'window|outer_position')).toEqual({
      ok: true,
      value: { x: 1600 - (16 + 460) * scale, y: 16 * scale },
    });
    expect(await halvern.invoke('main', 'window|is_content_protected', { label: 'widget' })).toEqual({ ok: true, value: true });
    expect(await navigate()).toEqual([]);

    expect(await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'def', width: 380, height: 300 })).toEqual({ ok: true, value: null });
    await expect.poll(navigate).toEqual([{ calendarEventId: 'def' }]);
    // The widget's page says it is ready for each meeting it shows, the re-targeted one included.
    await expect.poll(async () => (await ready()).length).toBeGreaterThanOrEqual(2);
    expect(new Set(await ready())).toEqual(new Set([null]));
    // The existing window keeps its size.
    expect(await halvern.invoke('widget', 'window|inner_size')).toEqual(size);
  });

  test('follows the stored capture preference and the main window reads the platform limit honestly', async ({ halvern }) => {
    fs.mkdirSync(halvern.dataDir, { recursive: true });
    fs.writeFileSync(path.join(halvern.dataDir, 'settings.json'), JSON.stringify({ settings: { widgetScreenCaptureProtection: false } }));
    await halvern.start();
    const main = await halvern.page('main');
    expect(await main.evaluate(() => (window as unknown as { __HALVERN__: { platform: { captureProtectionSupported: boolean } } }).__HALVERN__.platform.captureProtectionSupported)).toBe(false);
    await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'abc', width: 380, height: 300 });
    await halvern.page('widget');
    expect(await halvern.invoke('main', 'window|is_content_protected', { label: 'widget' })).toEqual({ ok: true, value: false });
  });

  test('show_widget_window after the widget closed answers null and creates nothing', async ({ halvern }) => {
    await halvern.start();
    await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'abc' });
    await halvern.page('widget');
    // The page goes away with its window, so its call may never see the reply.
    await halvern.invoke('widget', 'window|close').catch(() => undefined);
    await expect.poll(() => halvern.hasPage('widget')).toBe(false);
    expect(await halvern.invoke('main', 'show_widget_window')).toEqual({ ok: true, value: null });
    expect(await halvern.hasPage('widget')).toBe(false);
  });

  test('open_live_session_window emits navigate-to-live and reveals the hidden main window', async ({ halvern }) => {
    await halvern.start(['--hidden']);
    const nav = await halvern.recordEvents('main', 'navigate-to-live');
    await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'abc' });
    expect(await halvern.invoke('widget', 'open_live_session_window', { calendarEventId: 'abc' })).toEqual({ ok: true, value: null });
    await expect.poll(nav).toEqual([{ calendarEventId: 'abc' }]);
    await expect.poll(() => mainVisible(halvern)).toBe(true);
  });
});

test.describe('bridge', () => {
  test('refuses calls with the host texts and runs nothing', async ({ halvern }) => {
    await halvern.start();
    await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'abc' });
    await halvern.page('widget');
    const cases: Array<[why: string, label: 'main' | 'widget', command: string, args: Record<string, unknown>, error: string]> = [
      ['a facility the widget is not granted', 'widget', 'process|restart', {}, 'Command process|restart not allowed by ACL'],
      ['a main-window operation', 'widget', 'window|set_content_protected', { value: true }, 'Command window|set_content_protected not allowed by ACL'],
      ['a widget-only operation from main', 'main', 'window|set_position', { x: 0, y: 0 }, 'Command window|set_position not allowed by ACL'],
      ['an unknown command', 'main', 'no_such_command', {}, 'Command no_such_command not found'],
      ['a missing argument', 'main', 'open_live_session_window', {}, 'invalid args `calendarEventId` for command `open_live_session_window`: command open_live_session_window missing required key calendarEventId'],
    ];
    for (const [why, label, command, args, error] of cases) {
      expect(await halvern.invoke(label, command, args), why).toEqual({ ok: false, error });
    }
    expect(await mainVisible(halvern)).toBe(true);
  });
});
