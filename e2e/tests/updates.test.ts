import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Page } from '@playwright/test';
import { expectAccessible, setColorScheme } from '../support/axe';
import { expect, test } from '../support/fixtures';
import type { Halvern } from '../support/halvern';
import { buildDir, repoDir } from '../support/paths';
import { freePort, Proc, waitFor } from '../support/processes';
import { signIn } from '../support/sign-in';

const sha256 = (file: string) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
const payload = () => path.join(buildDir(), 'update-payload', 'payload');
// The documentation's pictures are refreshed only when asked (HALVERN_SCREENSHOTS=1), so a test run leaves the
// checkout as it was.
const shot = (name: string) => path.join(repoDir, 'docs', 'screenshots', name);
async function picture(target: { screenshot(options: { path: string }): Promise<unknown> }, name: string) {
  if (process.env.HALVERN_SCREENSHOTS) await target.screenshot({ path: shot(name) });
}

async function checkForUpdates(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Account and preferences' }).click();
  await page.getByRole('menuitem', { name: /Check for updates/ }).click();
  await page.keyboard.press('Escape');
}

function pendingVersion(h: Halvern): unknown {
  const file = path.join(h.dataDir, 'settings.json');
  if (!fs.existsSync(file)) return undefined;
  return (JSON.parse(fs.readFileSync(file, 'utf8')) as { settings?: { pendingUpdateVersion?: unknown } }).settings
    ?.pendingUpdateVersion;
}

test.describe('updates', () => {
  test('an update found during a call waits for it, and "Later" installs it at the next start', async ({ halvern }) => {
    test.setTimeout(300_000);
    const installed = halvern.installCopy();
    await halvern.start();
    const page = await signIn(halvern);
    await halvern.service.control('call/start', { paused: true });
    await expect(page.getByRole('button', { name: /^Live / })).toBeVisible({ timeout: 30_000 });

    const { version } = await halvern.service.control<{ version: string }>('update', { mode: 'available' });
    await checkForUpdates(page);
    const deferred = page.getByText(`Halvern ${version} will download after your live session ends.`);
    await expect(deferred).toBeVisible();
    await expectAccessible(page);
    await picture(page, 'update-deferred.png');
    expect((await halvern.service.control<{ downloads: number }>('update')).downloads).toBe(0);

    // A failed active-session read (with the cache's retries) does not end the call: nothing downloads, and the
    // banner still waits. By the next read that answers, a download the failure had started would have begun.
    const reads = () => halvern.service.control<{ seq: number; status: number }[]>('requests?path=/live-session/active');
    const before = (await reads()).at(-1)?.seq ?? 0;
    await halvern.service.control('fail', { path: '/live-session/active', status: 503, count: 4 });
    await expect
      .poll(async () => (await reads()).filter((r) => r.seq > before).map((r) => r.status), { timeout: 90_000 })
      .toEqual([503, 503, 503, 503, 200]);
    expect((await halvern.service.control<{ downloads: number }>('update')).downloads).toBe(0);
    await expect(deferred).toBeVisible();

    // When the active-session poll no longer names a meeting, the download runs by itself, with no banner until
    // the update is ready.
    await halvern.service.control('call/end', {});
    await expect(deferred).toBeHidden({ timeout: 40_000 });
    await expect(page.getByText(/Downloading Halvern/)).toHaveCount(0);
    const ready = page.getByText(`Halvern ${version} is ready to install.`);
    await expect(ready).toBeVisible({ timeout: 60_000 });
    await expectAccessible(page);
    await picture(page, 'update-ready.png');
    expect(sha256(installed)).not.toBe(sha256(payload())); // downloaded, not installed

    await page.getByRole('button', { name: 'Later' }).click();
    await expect(ready).toBeHidden();
    await expect.poll(() => pendingVersion(halvern)).toBe(version);

    // The next start installs before anything else shows, from the download "Later" kept (verified again, not
    // fetched a second time), then restarts into the new program. The manifest answers slowly so the screen can
    // be seen.
    const downloads = (await halvern.service.control<{ downloads: number }>('update')).downloads;
    await halvern.stop();
    expect(fs.readdirSync(path.dirname(installed))).toContain(`.halvern-update-${version}.verified`);
    await halvern.service.control('fail', { path: '/updates/manifest.json', mode: 'delay', delayMs: 4000 });
    await halvern.start();
    const gate = await halvern.page('main');
    await expect(gate.getByText('Installing update…')).toBeVisible({ timeout: 30_000 });
    await expect(gate.getByText(`Halvern ${version}`)).toBeVisible();
    await expect(gate.getByRole('navigation')).toHaveCount(0);

    await halvern.reconnectAfterRestart();
    expect(await halvern.invoke('main', 'app|version')).toEqual({ ok: true, value: version });
    expect(sha256(installed)).toBe(sha256(payload()));
    expect((await halvern.service.control<{ downloads: number }>('update')).downloads).toBe(downloads);
    expect(pendingVersion(halvern)).toBeNull();
    // Once the new program has run a few seconds, the previous one is no longer kept.
    await expect
      .poll(() => fs.existsSync(path.join(path.dirname(installed), '.halvern.previous')), { timeout: 30_000 })
      .toBe(false);
  });

  test('a tampered update is refused and the installed program stays byte-identical', async ({ halvern }) => {
    const installed = halvern.installCopy();
    const before = sha256(installed);
    await halvern.start();
    const page = await signIn(halvern);
    await halvern.service.control('update', { mode: 'tampered' });
    await checkForUpdates(page);
    // In the user's words; the updater's own reason stays under "Details".
    const failed = page.getByRole('alert').filter({ hasText: 'The download was damaged or not from Halvern — try again' });
    await expect(failed).toBeVisible({ timeout: 60_000 });
    await failed.getByText('Details').click();
    await expect(failed.getByText('the signature does not match the downloaded file')).toBeVisible();
    // "Try again" on the red banner stays readable in both schemes.
    await expectAccessible(page, { schemes: ['light', 'dark'] });
    await picture(page, 'update-failed.png');
    // The same banner in the light scheme.
    await page.getByRole('button', { name: 'Account and preferences' }).click();
    await page.getByRole('menuitem', { name: 'Dark' }).click();
    await page.keyboard.press('Escape');
    await picture(page, 'update-failed-light.png');
    expect(sha256(installed)).toBe(before);
    expect(fs.readdirSync(path.dirname(installed))).toEqual(['halvern']);

    // "Try again" downloads again (and fails again, the same way); closing the banner hides it.
    await failed.getByRole('button', { name: 'Try again' }).click();
    await expect.poll(async () => (await halvern.service.control<{ downloads: number }>('update')).downloads).toBe(2);
    await expect(failed).toBeVisible();
    await failed.getByRole('button', { name: 'Dismiss' }).click();
    await expect(failed).toBeHidden();
    expect(sha256(installed)).toBe(before);
  });

  test('the start-up install shows its progress, and "Start without updating" starts the program as it is', async ({ halvern }) => {
    test.setTimeout(240_000);
    const installed = halvern.installCopy();
    const before = sha256(installed);
    const { version } = await halvern.service.control<{ version: string }>('update', { mode: 'slow', pieceDelayMs: 400 });
    const putOff = () =>
      fs.writeFileSync(path.join(halvern.dataDir, 'settings.json'), JSON.stringify({ settings: { pendingUpdateVersion: version } }));

    // Once in the default (dark) scheme in English, once in Greek in the light scheme.
    for (const { lang, scheme, skip, downloading } of [
      { lang: 'en', scheme: 'dark', skip: 'Start without updating', downloading: /^Downloading… [1-9]\d*%$/ },
      { lang: 'el', scheme: 'light', skip: 'Έναρξη χωρίς ενημέρωση', downloading: /^Λήψη… [1-9]\d*%$/ },
    ] as const) {
      fs.mkdirSync(halvern.dataDir, { recursive: true });
      putOff();
      await halvern.start();
      const gate = await halvern.page('main');
      await expect(gate.getByText(`Halvern ${version}`)).toBeVisible({ timeout: 30_000 });
      await expect(gate.getByText(downloading)).toBeVisible({ timeout: 30_000 });
      expect(Number(await gate.getByRole('progressbar').getAttribute('aria-valuenow'))).toBeGreaterThan(0);
      await setColorScheme(gate, scheme);
      await picture(gate, `update-installing-at-start-${lang}-${scheme}.png`);
      await expectAccessible(gate);

      await gate.getByRole('button', { name: skip }).click();
      await expect(gate.getByRole('progressbar')).toHaveCount(0);
      await expect.poll(() => pendingVersion(halvern)).toBeNull();
      // The download stopped with the screen: nothing is left beside the program, and the program is as it was.
      await expect.poll(() => fs.readdirSync(path.dirname(installed))).toEqual(['halvern']);
      expect(sha256(installed)).toBe(before);

      // The next round in Greek.
      await gate.evaluate(() => localStorage.setItem('halvern-lang', 'el'));
      await halvern.stop();
    }
  });

  test('"scripts/run --port N" looks for updates at the demo service on that port', async () => {
    test.setTimeout(240_000);
    const port = await freePort();
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'halvern-run-'));
    // A newcomer's shell on a machine without a display: the script brings its own.
    const env: NodeJS.ProcessEnv = { ...process.env, HOME: home, HALVERN_BUILD_DIR: buildDir() };
    for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'XDG_RUNTIME_DIR', 'HALVERN_UPDATE_MANIFEST_URL'])
      delete env[name];
    for (const [name, dir] of [['XDG_CONFIG_HOME', 'config'], ['XDG_DATA_HOME', 'data'], ['XDG_STATE_HOME', 'state'], ['XDG_CACHE_HOME', 'cache']])
      env[name] = path.join(home, dir);
    const script = new Proc(path.join(repoDir, 'scripts', 'run'), ['--port', String(port)], env);
    try {
      await script.waitForOutput(/run: Halvern is running against/, 200_000);
      // The program this run started: the build's own file, with this test's home.
      const program = await waitFor('the program of this run', async () => {
        for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
          try {
            if (fs.readlinkSync(`/proc/${pid}/exe`) !== path.join(buildDir(), 'halvern')) continue;
            const environ = fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
            if (environ.includes(`HOME=${home}`)) return environ;
          } catch {
            // gone meanwhile, or not ours
          }
        }
        return undefined;
      });
      expect(program).toContain(`HALVERN_API_BASE_URL=http://127.0.0.1:${port}`);
      expect(program).toContain(`HALVERN_UPDATE_MANIFEST_URL=http://127.0.0.1:${port}/updates/manifest.json`);
    } finally {
      await script.stop('SIGINT', 20_000);
      fs.rmSync(home, { recursive: true, force: true });
    }
  });
});
