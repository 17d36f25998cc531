import { execFile } from 'node:child_process';
import fs from 'node:fs';
import { promisify } from 'node:util';
import { expect, test } from '../support/fixtures';
import { browserOpenings, sessionFiles, signIn } from '../support/sign-in';

test.describe('sign-in through the browser', () => {
  test.beforeEach(({ halvern }) => {
    halvern.withKeyring = true;
  });

  test('signs in, keeps no token in the clear and stays signed in after a restart', async ({ halvern }) => {
    await halvern.start();
    await signIn(halvern);

    // The sign-in screen shrank the window; the signed-in app gets its size back.
    await expect.poll(async () => (await halvern.invoke('main', 'window|inner_size')).value).toEqual({ width: 1200, height: 800 });

    const opened = browserOpenings(halvern);
    expect(opened).toHaveLength(1);
    expect(opened[0]).toMatch(new RegExp(`^${halvern.service.url}/auth/desktop\\?port=\\d+$`));

    const [file] = sessionFiles(halvern);
    await expect.poll(() => fs.existsSync(file ?? '')).toBe(true);
    const text = fs.readFileSync(file, 'utf8');
    const { session } = JSON.parse(text);
    expect(session.userId).toBeTruthy();
    // The tokens live in the credential store; the file only points at them.
    expect(session.deviceToken).toEqual({ secretRef: expect.any(String) });
    expect(text).not.toMatch(/eyJ[A-Za-z0-9_-]+\./);

    await halvern.stop();
    await halvern.start();
    const page = await halvern.page('main');
    await expect(page).toHaveURL(/\/sessions$/);
    expect(browserOpenings(halvern)).toHaveLength(1);

    // "desktop_app_opened" once per signed-in start, from the main window only.
    await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'abc' });
    await halvern.page('widget');
    const appOpenedEvents = async () =>
      (await halvern.service.control<Array<{ event: { eventName?: string } }>>('analytics')).filter(
        (e) => e.event.eventName === 'desktop_app_opened',
      ).length;
    await expect.poll(appOpenedEvents).toBe(2);
    await page.waitForTimeout(1000);
    expect(await appOpenedEvents()).toBe(2);
  });

  test('the README\'s removal of a user\'s data clears the tokens from the credential store', async ({ halvern }) => {
    await halvern.start();
    await signIn(halvern);
    await halvern.stop();
    const env = halvern.env();
    // Whether the store holds anything of the program's (lookup fails when nothing matches; its secret is not kept).
    const stored = () =>
      promisify(execFile)('secret-tool', ['lookup', 'server', 'com.halvern.app'], { env }).then(
        () => true,
        () => false,
      );
    expect(await stored()).toBe(true);

    // As the README says, after `rm -rf` of the data directory.
    fs.rmSync(halvern.dataDir, { recursive: true, force: true });
    await promisify(execFile)('secret-tool', ['clear', 'server', 'com.halvern.app'], { env });
    expect(await stored()).toBe(false);
    await halvern.start();
    await expect(await halvern.page('main')).toHaveURL(/\/auth$/);
  });

  test('a revoked device token lands on the sign-in screen at the next start', async ({ halvern }) => {
    // Access tokens that are never fresh make the next start exchange the device token.
    await halvern.service.control('token-lifetime', { seconds: 30 });
    await halvern.start();
    await signIn(halvern);
    await halvern.stop();

    await halvern.service.control('revoke-device-token', { userId: 'user_demo_rep' });
    await halvern.start();
    const page = await halvern.page('main');
    await expect(page).toHaveURL(/\/auth$/);
    await expect(page.getByRole('button', { name: 'Sign in with Halvern' })).toBeVisible();
  });

  test('a slow exchange shows the sign-in screen, then signs in by itself', async ({ halvern }) => {
    await halvern.service.control('token-lifetime', { seconds: 30 });
    await halvern.start();
    await signIn(halvern);
    await halvern.stop();

    await halvern.service.control('fail', { path: '/auth/device/token', mode: 'delay', delayMs: 10_000, count: 1 });
    await halvern.start();
    const page = await halvern.page('main');
    await expect(page).toHaveURL(/\/auth$/, { timeout: 12_000 });
    await expect(page).toHaveURL(/\/sessions$/, { timeout: 20_000 });
    expect(browserOpenings(halvern)).toHaveLength(1);
  });
});

test.describe('sign-in on a desktop without a session bus', () => {
  test('the browser sign-in ends signed in and stays so after a restart', async ({ halvern }) => {
    halvern.withoutSessionBus = true;
    await halvern.start();
    await signIn(halvern);

    // No credential store can be reached, so the tokens are kept in the owner-only session file.
    const [file] = sessionFiles(halvern);
    await expect.poll(() => (fs.existsSync(file ?? '') ? JSON.parse(fs.readFileSync(file, 'utf8')).session?.deviceToken : null)).toEqual(
      expect.any(String),
    );
    expect(fs.statSync(file).mode & 0o077).toBe(0);

    await halvern.stop();
    await halvern.start();
    await expect(await halvern.page('main')).toHaveURL(/\/sessions$/);
    expect(browserOpenings(halvern)).toHaveLength(1);
  });
});
