import fs from 'node:fs';
import path from 'node:path';
import { expect, test } from '../support/fixtures';
import type { DemoService } from '../support/demo-service';
import { e2eDir } from '../support/paths';
import { browserOpenings, sessionFiles, signIn } from '../support/sign-in';

interface JournalRequest {
  seq: number;
  path: string;
  status: number;
}

async function requestsTo(service: DemoService, requestPath: string): Promise<JournalRequest[]> {
  return service.control<JournalRequest[]>(`requests?path=${encodeURIComponent(requestPath)}`);
}

function storedSession(file: string): Record<string, unknown> {
  return (JSON.parse(fs.readFileSync(file, 'utf8')) as { session: Record<string, unknown> }).session;
}

test.describe('sign-out and background work', () => {
  // Two starts of the program and a 40 s watch each: more than the default allowance on a busy machine.
  test.describe.configure({ timeout: 240_000 });

  test('signs in through a $BROWSER list, and a sign-out during a slow exchange holds across a restart', async ({
    halvern,
  }) => {
    // The first browser cannot start; the second takes its arguments and the URL in place of %s.
    halvern.extraEnv.BROWSER = `/no/such/browser %s:bash ${path.join(e2eDir, 'support', 'browser.sh')} %s`;
    // Access tokens that are never fresh: every focus makes the page exchange the device token.
    await halvern.service.control('token-lifetime', { seconds: 30 });
    await halvern.start();
    const page = await signIn(halvern);
    expect(browserOpenings(halvern)).toHaveLength(1);
    const exchanges = (await requestsTo(halvern.service, '/auth/device/token')).length;

    // A refresh is waiting for the service when the user signs out.
    await halvern.service.control('fail', { path: '/auth/device/token', mode: 'delay', delayMs: 4_000, count: 1 });
    const exchange = page.waitForRequest((request) => request.url().endsWith('/auth/device/token'));
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    const inFlight = await exchange;
    await page.getByRole('button', { name: 'Account and preferences' }).click();
    await page.getByRole('menuitem', { name: 'Sign out' }).click();
    await expect(page).toHaveURL(/\/auth$/);

    // The exchange went through at the service, with new tokens, after the sign-out.
    await expect
      .poll(async () => (await requestsTo(halvern.service, '/auth/device/token')).slice(exchanges).map((r) => r.status), {
        timeout: 15_000,
      })
      .toEqual([200]);
    // Its answer reached the page, which drops it: the record stays cleared (and the restart below would sign in
    // again if a late write had put the tokens back).
    await (await inFlight.response())?.finished();
    const [file] = sessionFiles(halvern);
    await expect
      .poll(() => storedSession(file))
      .toMatchObject({ deviceToken: null, cachedAccessToken: null, userId: null });

    await halvern.stop();
    const before = (await requestsTo(halvern.service, '/auth/device/token')).length;
    await halvern.start();
    const again = await halvern.page('main');
    // The sign-in screen shows once start-up has read the record and found no one signed in (a record with
    // tokens would exchange them and sign in instead).
    await expect(again.getByRole('button', { name: 'Sign in with Halvern' })).toBeVisible();
    await expect(again).toHaveURL(/\/auth$/);
    expect(await requestsTo(halvern.service, '/auth/device/token')).toHaveLength(before);
  });

  test('closed to the tray, the main window keeps polling the live meeting; dotted ids load the app', async ({
    halvern,
  }) => {
    await halvern.start();
    const main = await signIn(halvern);

    // Dotted meeting ids, in the widget and in the main window, also after a reload.
    await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'evt.with.dots' });
    const widget = await halvern.page('widget');
    await expect(widget).toHaveURL(/\/widget\/evt\.with\.dots$/);
    await widget.reload();
    await expect.poll(() => widget.evaluate(() => typeof window.halvernHost)).toBe('object');
    // The app itself loads for the route (it may then move on from a meeting it does not know).
    await main.goto('app://localhost/live/abc.def');
    await expect.poll(() => main.evaluate(() => typeof window.halvernHost)).toBe('object');
    await main.goto('app://localhost/sessions');
    await expect(main.getByRole('link', { name: 'Meetings' })).toBeVisible();
    // The widget closes itself; its page goes with the answer.
    await halvern.invoke('widget', 'window|close').catch(() => undefined);

    // The user closes the main window: it goes to the tray and its document is hidden.
    const [id] = await halvern.display.visibleWindows('Halvern');
    await halvern.display.xdotool('windowactivate', '--sync', id);
    await halvern.display.xdotool('key', '--window', id, 'alt+F4');
    await expect.poll(async () => (await halvern.invoke('main', 'window|is_visible')).value).toBe(false);
    // Under the debugging connection the engine keeps reporting the document as visible with its window in the
    // tray (seen here with Qt 6.4); the page is told what a user's session tells it, the way browsers do it.
    await main.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });

    // The 15 s poll of the live meeting goes on: two more reads within 40 s.
    const start = (await requestsTo(halvern.service, '/live-session/active')).length;
    await expect
      .poll(async () => (await requestsTo(halvern.service, '/live-session/active')).length - start, {
        timeout: 40_000,
        intervals: [2_000],
      })
      .toBeGreaterThanOrEqual(2);
    // The reads came from the window in the tray: the program did not bring it back to poll.
    expect((await halvern.invoke('main', 'window|is_visible')).value).toBe(false);
    expect(await halvern.display.visibleWindows('Halvern')).not.toContain(id);
  });
});
