import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page } from '@playwright/test';
import { expectAccessible } from '../support/axe';
import { expect, test } from '../support/fixtures';
import type { Halvern } from '../support/halvern';
import { repoDir } from '../support/paths';
import { Proc } from '../support/processes';
import { signIn } from '../support/sign-in';

// The widget's global shortcut, pressed on the X server while another program has the keyboard: the window manager
// already holds the default one, which Preferences reports; another choice then shows the widget for the live call
// with the keyboard in its question box, hides it, and shows it again.

const MEETING = 'evt_discovery_acme';
const run = promisify(execFile);

test.describe.configure({ timeout: 300_000 });

/**
 * Replaces the display's window manager with one that binds Ctrl+Alt+Space itself, as a desktop whose own shortcut
 * it is would. Resolves once the new one manages the display.
 */
async function windowManagerHolding(halvern: Halvern, key: string): Promise<Proc> {
  const env = { ...process.env, DISPLAY: halvern.display.name };
  const wmCheck = async () =>
    (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env }).catch(() => ({ stdout: '' }))).stdout.trim();
  const before = await wmCheck();
  const config = path.join(halvern.home, 'openbox-rc.xml');
  fs.writeFileSync(
    config,
    `<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard><keybind key="${key}"><action name="Execute"><command>true</command></action></keybind></keyboard>
</openbox_config>
`,
  );
  const wm = new Proc('openbox', ['--replace', '--sm-disable', '--config-file', config], env);
  await expect.poll(wmCheck, { message: 'the new window manager took over', timeout: 15_000 }).not.toBe(before);
  return wm;
}

async function openShortcutMenu(main: Page) {
  await main.getByRole('button', { name: 'Account and preferences' }).click();
  const entry = main.getByRole('menuitem', { name: /^Widget shortcut/ });
  await entry.click();
  return entry;
}

async function picture(page: Page, name: string) {
  if (!process.env.HALVERN_SCREENSHOTS) return;
  // The sub-menu fades in: take it once its transitions have ended.
  await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
  await page.screenshot({ path: path.join(repoDir, 'docs', 'screenshots', name) });
}

test('the global shortcut: reported when taken, then shows, focuses and hides the widget from another program', async ({ halvern }) => {
  const wm = await windowManagerHolding(halvern, 'C-A-space');
  const standIn = new Proc('xmessage', ['-title', 'Video call', '-geometry', '420x160+60+600', 'The video call has the keyboard'], {
    ...process.env,
    DISPLAY: halvern.display.name,
  });
  try {
    await halvern.start();
    const main = await signIn(halvern);
    const x = halvern.display;

    await test.step('Preferences says the window manager holds Ctrl+Alt+Space', async () => {
      const entry = await openShortcutMenu(main);
      await expect(entry).toHaveAccessibleName('Widget shortcut In use by another program');
      const held = main.getByRole('menuitemradio', { name: 'Ctrl+Alt+Space' });
      await expect(held).toBeChecked();
      await expect(held).toHaveAccessibleDescription('Ctrl+Alt+Space is in use by another program. Choose another one.');
      await picture(main, 'preferences-widget-shortcut-taken.png');
      await expectAccessible(main);
      await main.getByRole('menuitemradio', { name: 'Ctrl+Shift+Space' }).click();
      await expect(entry).toHaveAccessibleName('Widget shortcut Ctrl+Shift+Space');
      await expect(main.getByRole('menuitemradio', { name: 'Ctrl+Shift+Space' })).toHaveAccessibleDescription(/^Shows or hides the widget/);
      await picture(main, 'preferences-widget-shortcut.png');
      await main.keyboard.press('Escape');
      await main.keyboard.press('Escape');
    });

    await halvern.service.control('call/start', { paused: true });
    const standInId = (await expect
      .poll(async () => (await x.visibleWindows('Video call'))[0], { message: 'the stand-in window', timeout: 15_000 })
      .toBeTruthy()
      .then(async () => (await x.visibleWindows('Video call'))[0]))!;
    const typeIntoStandIn = async () => {
      await x.xdotool('windowactivate', '--sync', standInId);
      await expect.poll(() => x.xdotool('getactivewindow')).toBe(standInId);
    };
    const question = () => widget.getByRole('textbox', { name: 'Ask Orin' });
    let widget: Page;

    await test.step('from the stand-in, the shortcut opens the live call’s widget with the keyboard in its question box', async () => {
      await typeIntoStandIn();
      await x.xdotool('key', 'ctrl+shift+space');
      widget = await halvern.page('widget');
      await expect(widget).toHaveURL(new RegExp(`/widget/${MEETING}\\?focus=question$`));
      await expect(question()).toBeFocused({ timeout: 30_000 });
      await expect.poll(() => x.xdotool('getactivewindow')).not.toBe(standInId);
      // Keys typed on the X server land in the question box.
      await x.xdotool('type', '--delay', '40', 'pricing');
      await expect(question()).toHaveValue('pricing');
    });

    await test.step('pressed while the widget has the keyboard, it hides the widget', async () => {
      await x.xdotool('key', 'ctrl+shift+space');
      await expect.poll(async () => ((await halvern.invoke('widget', 'window|is_visible')) as { value: boolean }).value).toBe(false);
    });

    await test.step('pressed again from the stand-in, the same widget comes back with the keyboard', async () => {
      await typeIntoStandIn();
      await x.xdotool('key', 'ctrl+shift+space');
      await expect.poll(async () => ((await halvern.invoke('widget', 'window|is_visible')) as { value: boolean }).value).toBe(true);
      await expect.poll(() => x.xdotool('getactivewindow')).not.toBe(standInId);
      await expect(question()).toBeFocused();
      await expect(question()).toHaveValue('pricing'); // the same widget, not a new one
      await x.xdotool('type', '--delay', '40', ' now');
      await expect(question()).toHaveValue('pricing now');
    });

    await test.step('"None" turns the shortcut off', async () => {
      const entry = await openShortcutMenu(main);
      await main.getByRole('menuitemradio', { name: 'None' }).click();
      await expect(entry).toHaveAccessibleName('Widget shortcut None');
      expect(await halvern.invoke('main', 'global_shortcut_state')).toEqual({ ok: true, value: { shortcut: '', state: 'off' } });
      // Kept for the next start, which the host reads before any page loads.
      const stored = () => JSON.parse(fs.readFileSync(path.join(halvern.dataDir, 'settings.json'), 'utf8')).settings.widgetShortcut;
      await expect.poll(stored).toBe('');
    });
  } finally {
    await standIn.stop();
    await wm.stop();
  }
});
