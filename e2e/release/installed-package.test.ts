import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { test as base, expect } from '@playwright/test';
import { DemoService } from '../support/demo-service';
import { Display } from '../support/display';
import { Halvern } from '../support/halvern';
import { freePort } from '../support/processes';
import { browserOpenings, signIn } from '../support/sign-in';

const run = promisify(execFile);

// Set by scripts/test: the package and tarball of the release build and the loopback port its service address names.
const packageFile = process.env.HALVERN_PACKAGE ?? '';
const tarball = process.env.HALVERN_TARBALL ?? '';
const servicePort = Number(process.env.HALVERN_RELEASE_SERVICE_PORT ?? 0);

/**
 * The package's files unpacked into a throw-away root, used the way an install is: its program found on PATH, its
 * desktop entry among the desktop's applications, and the link-handler cache that dpkg's desktop-database trigger
 * writes after an install.
 */
async function unpack(home: string): Promise<{ root: string; program: string; env: Record<string, string> }> {
  const root = path.join(home, 'installed');
  await run('dpkg-deb', ['-x', packageFile, root]);
  await run('update-desktop-database', [path.join(root, 'usr', 'share', 'applications')]);
  const bin = path.join(root, 'usr', 'bin');
  return {
    root,
    program: path.join(bin, 'halvern'),
    env: {
      PATH: `${bin}:${process.env.PATH}`,
      XDG_DATA_DIRS: `${path.join(root, 'usr', 'share')}:/usr/local/share:/usr/share`,
    },
  };
}

const test = base.extend<{ halvern: Halvern; installed: Awaited<ReturnType<typeof unpack>> }>({
  // eslint-disable-next-line no-empty-pattern
  halvern: async ({}, use, testInfo) => {
    test.skip(!packageFile || !servicePort, 'needs HALVERN_PACKAGE and HALVERN_RELEASE_SERVICE_PORT (scripts/test)');
    const display = await Display.start();
    const service = await DemoService.start([], servicePort);
    const h = new Halvern(display, service);
    try {
      await use(h);
    } finally {
      if (testInfo.status !== testInfo.expectedStatus) {
        await testInfo.attach('halvern-stderr', { body: h.stderr, contentType: 'text/plain' });
        await testInfo.attach('page-console', { body: h.pageConsole.join('\n'), contentType: 'text/plain' });
      }
      await h.dispose();
      await service.stop();
      await display.stop();
    }
  },
  installed: async ({ halvern }, use) => {
    const installed = await unpack(halvern.home);
    halvern.useProgram(installed.program);
    Object.assign(halvern.extraEnv, installed.env);
    await use(installed);
  },
});

test('a release build ignores HALVERN_* overrides, says so, and its page starts on the compiled-in service', async ({
  halvern,
  installed,
}) => {
  expect(fs.existsSync(installed.program)).toBe(true);
  // Overrides that would point the program at another service, if it took them.
  const elsewhere = `http://127.0.0.1:${await freePort()}`;
  Object.assign(halvern.extraEnv, {
    HALVERN_API_BASE_URL: elsewhere,
    HALVERN_WEB_APP_BASE_URL: elsewhere,
    HALVERN_UPDATE_MANIFEST_URL: `${elsewhere}/updates/manifest.json`,
    HALVERN_UPDATE_PUBLIC_KEY: 'RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3',
  });
  await halvern.start();
  const page = await halvern.page('main');
  await expect(page).toHaveURL(/\/auth$/);
  expect(halvern.stderr).toContain('[config] release build: HALVERN_* environment settings are ignored');

  // The sign-in page the browser is sent to is the compiled-in web app's, and signing in there works.
  await signIn(halvern);
  const openings = browserOpenings(halvern);
  expect(openings.length).toBeGreaterThan(0);
  for (const url of openings) expect(new URL(url).origin).toBe(halvern.service.url);
});

test('the installed program signs in and follows a halvern:// link that xdg-open hands it', async ({
  halvern,
  installed,
}) => {
  // The package's desktop entry is what makes the link reach the program.
  const { stdout: handler } = await run('xdg-mime', ['query', 'default', 'x-scheme-handler/halvern'], {
    env: halvern.env(),
  });
  expect(handler.trim()).toBe('com.halvern.app.desktop');

  await halvern.start();
  const page = await signIn(halvern);

  // The desktop matches the main window to the entry (its icon and name in task bars) by the window's class.
  const entry = fs.readFileSync(path.join(installed.root, 'usr/share/applications/com.halvern.app.desktop'), 'utf8');
  const wmClass = /^StartupWMClass=(.*)$/m.exec(entry)?.[1];
  const env = { ...process.env, DISPLAY: halvern.display.name };
  const { stdout: windows } = await run('xdotool', ['search', '--onlyvisible', '--name', '^Halvern$'], { env });
  const { stdout: classes } = await run('xprop', ['-id', windows.trim().split('\n')[0], 'WM_CLASS'], { env });
  expect(classes).toMatch(new RegExp(`, "${wmClass}"$`, 'm'));

  await run('xdg-open', ['halvern://live/abc?tab=analysis'], { env: halvern.env(), timeout: 30_000 });
  await expect(page).toHaveURL('app://localhost/live/abc?tab=analysis');
  expect(fs.existsSync(path.join(installed.root, 'usr', 'share', 'applications', 'mimeinfo.cache'))).toBe(true);
});

test('the installed program tells of a new version and leaves installing it to the package manager', async ({
  halvern,
  installed,
}) => {
  expect(fs.existsSync(path.join(installed.root, 'usr/share/halvern/package-managed'))).toBe(true);
  await halvern.start();
  const page = await signIn(halvern);
  expect(halvern.stderr).toContain('[updater] installed by the package manager');

  const { version } = await halvern.service.control<{ version: string }>('update', { mode: 'available' });
  await page.getByRole('button', { name: 'Account and preferences' }).click();
  await page.getByRole('menuitem', { name: /Check for updates/ }).click();
  await page.keyboard.press('Escape');
  await expect(
    page.getByText(`Halvern ${version} is available. Update it with your package manager, for example: sudo apt upgrade`),
  ).toBeVisible();
  // No "Restart now", no download: closing the banner is all there is to do.
  await expect(page.getByRole('button', { name: 'Dismiss' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Restart now' })).toHaveCount(0);
  // Nothing was fetched: the program never downloads over files the package manager owns.
  expect((await halvern.service.control<{ downloads: number }>('update')).downloads).toBe(0);
});

test('the per-user tarball downloads and verifies a new version itself, and offers to restart into it', async ({
  halvern,
}) => {
  test.skip(!tarball, 'needs HALVERN_TARBALL (scripts/test)');
  const opt = path.join(halvern.home, '.local', 'opt');
  fs.mkdirSync(opt, { recursive: true });
  await run('tar', ['-xzf', tarball, '-C', opt]);
  halvern.useProgram(path.join(opt, 'halvern', 'bin', 'halvern'));
  await halvern.start();
  const page = await signIn(halvern);
  expect(halvern.stderr).toContain('[updater] a self-updating install');

  const { version } = await halvern.service.control<{ version: string }>('update', { mode: 'available' });
  await page.getByRole('button', { name: 'Account and preferences' }).click();
  await page.getByRole('menuitem', { name: /Check for updates/ }).click();
  await page.keyboard.press('Escape');
  await expect(page.getByText(`Halvern ${version} is ready to install.`)).toBeVisible({ timeout: 60_000 });
  await expect(page.getByRole('button', { name: 'Restart now' })).toBeVisible();
  expect((await halvern.service.control<{ downloads: number }>('update')).downloads).toBe(1);
});
