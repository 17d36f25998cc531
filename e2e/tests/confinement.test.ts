import { execFile } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import type { AddressInfo } from 'node:net';
import { expect, test } from '../support/fixtures';
import { browserOpenings, sessionFiles } from '../support/sign-in';

/** A site outside the app: any page it would serve, and every request it receives. */
async function foreignSite() {
  const requests: string[] = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url ?? '');
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end('<!doctype html><title>elsewhere</title><p>elsewhere</p>');
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return { origin, requests, close: () => new Promise<void>((resolve) => server.close(() => resolve())) };
}

/** Sends raw bytes to a loopback port and answers what came back before the connection closed. */
function rawRequest(port: number, bytes: string, { end = false } = {}): Promise<string> {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => {
      socket.write(bytes);
      if (end) socket.end();
    });
    const chunks: Buffer[] = [];
    socket.on('data', (b) => chunks.push(b));
    socket.on('close', () => resolve(Buffer.concat(chunks).toString('utf8')));
    socket.on('error', reject);
  });
}

test.describe('pages stay confined to the app', () => {
  test('no foreign page, inline script or eval runs, and pages cannot forge host events', async ({ halvern }) => {
    const site = await foreignSite();
    // The "system browser" only notes what it is given, so the test sees what left the app that way.
    halvern.extraEnv.HALVERN_E2E_BROWSER_MODE = 'log';
    try {
      await halvern.start();
      const main = await halvern.page('main');
      // Wait for the router to settle on the sign-in screen, so the address compared below is the page's own.
      await expect(main.getByRole('button', { name: 'Sign in with Halvern' })).toBeVisible();
      const appUrl = main.url();
      expect(appUrl).toMatch(/^app:\/\/localhost\//);

      // Told to load a foreign page, by the debugging protocol or by a script of its own: main stays on the app,
      // and the script's address goes to the system browser instead, as a link would.
      await main.goto(`${site.origin}/evil.html`, { timeout: 10_000 }).catch(() => undefined);
      await main.evaluate((url) => {
        window.location.href = url;
      }, `${site.origin}/script.html`);
      // The script's address reached the system browser: the program has dealt with the navigation by now.
      await expect.poll(() => browserOpenings(halvern)).toEqual([`${site.origin}/script.html`]);
      expect(main.url()).toBe(appUrl);
      expect(await halvern.invoke('main', 'app|version')).toMatchObject({ ok: true });

      // A document of another origin inside the app (a sandboxed frame has an opaque origin) gets no way to the
      // host: neither the channel's transport nor the app's settings and bridge.
      await main.evaluate(() => {
        const frame = document.createElement('iframe');
        frame.setAttribute('sandbox', 'allow-scripts');
        frame.srcdoc = '<p>elsewhere</p>';
        document.body.append(frame);
      });
      await expect.poll(() => main.frames().length).toBe(2);
      const foreignFrame = main.frames().find((f) => f !== main.mainFrame())!;
      expect(
        await foreignFrame.evaluate(() => {
          const w = window as unknown as Record<string, unknown>;
          return { origin: location.origin, transport: typeof w.qt, app: typeof w.__HALVERN__ };
        }),
      ).toEqual({ origin: 'null', transport: 'undefined', app: 'undefined' });

      // Injected inline code, an inline handler, eval and a remote script are all refused by the page's policy.
      const outcome = await main.evaluate(async (origin) => {
        const w = window as unknown as Record<string, unknown>;
        const inline = document.createElement('script');
        inline.textContent = 'window.__inlineRan = true;';
        document.head.append(inline);
        // Done when each element's load ends one way or the other: the policy refuses a script with an error
        // event, and an inline handler would have run before a listener added after it.
        const settled = (element: HTMLElement) =>
          new Promise((resolve) => {
            element.addEventListener('load', resolve, { once: true });
            element.addEventListener('error', resolve, { once: true });
          });
        const remote = document.createElement('script');
        remote.src = `${origin}/remote.js`;
        const remoteSettled = settled(remote);
        document.head.append(remote);
        const img = document.createElement('img');
        img.setAttribute('onerror', 'window.__handlerRan = true');
        const imgSettled = settled(img);
        img.src = '/no-such-image.png';
        document.body.append(img);
        await Promise.all([remoteSettled, imgSettled]);
        let evalRan: unknown;
        try {
          evalRan = eval('true');
        } catch {
          evalRan = false;
        }
        img.remove();
        return { inline: w.__inlineRan ?? false, handler: w.__handlerRan ?? false, evalRan };
      }, site.origin);
      expect(outcome).toEqual({ inline: false, handler: false, evalRan: false });
      // Nothing the page was told to load reached the other site from the program.
      expect(site.requests).toEqual([]);
      expect(browserOpenings(halvern)).toEqual([`${site.origin}/script.html`]);

      // A page cannot emit what only the host emits: the widget cannot sign main in or send it a deep link.
      const callbacks = await halvern.recordEvents('main', 'oauth://url');
      const deepLinks = await halvern.recordEvents('main', 'deep-link://new-url');
      const ready = await halvern.recordEvents('main', 'widget:ready');
      await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'abc' });
      await halvern.page('widget');
      const forged = await halvern.invoke('widget', 'event|emit', {
        event: 'oauth://url',
        payload: 'http://127.0.0.1:1/?device_token=theirs&user_id=them',
      });
      expect(forged).toEqual({ ok: false, error: 'Event oauth://url is emitted by the host only' });
      expect(await halvern.invoke('widget', 'event|emit_to', { target: 'main', event: 'deep-link://new-url', payload: ['halvern://live/x'] }))
        .toEqual({ ok: false, error: 'Event deep-link://new-url is emitted by the host only' });
      // The widget's own announcement still goes through.
      expect(await halvern.invoke('widget', 'event|emit', { event: 'widget:ready', payload: null })).toMatchObject({ ok: true });
      await expect.poll(ready).not.toHaveLength(0);
      expect(await callbacks()).toEqual([]);
      expect(await deepLinks()).toEqual([]);
    } finally {
      await site.close();
    }
  });
});

test.describe('the sign-in listener', () => {
  test('answers only the browser callback and still signs in after forged, broken and silent clients', async ({ halvern }) => {
    // The "browser" only notes the address, so the test decides what reaches the listener and when.
    halvern.extraEnv.HALVERN_E2E_BROWSER_MODE = 'log';
    await halvern.start();
    const main = await halvern.page('main');
    await main.getByRole('button', { name: 'Sign in with Halvern' }).click();
    await expect.poll(() => browserOpenings(halvern)).toHaveLength(1);
    const address = browserOpenings(halvern)[0];
    const port = Number(new URL(address).searchParams.get('port'));

    // Another local program tries to sign the user in as someone else with a request line cut off before its end,
    // then with a request that is not a GET; a third client connects and says nothing.
    const forgedCut = await rawRequest(port, 'GET /?device_token=theirs&user_id=them HTTP/1.1', { end: true });
    const forgedPost = await rawRequest(port, 'POST /?device_token=theirs&user_id=them HTTP/1.1\r\n\r\n');
    const garbage = await rawRequest(port, '\x16\x03\x01 not http at all\r\n');
    expect([forgedCut, forgedPost, garbage].map((r) => r.split('\r\n')[0])).toEqual(
      Array(3).fill('HTTP/1.1 400 Bad Request'),
    );
    const silent = net.connect(port, '127.0.0.1');
    try {
      // The real browser comes back through the demo web app's redirect and is served once the silent client's
      // time is up.
      await new Promise<void>((resolve, reject) =>
        execFile('curl', ['-sS', '-L', '--max-redirs', '5', '-o', '/dev/null', `${address}&auto=1`], (error) =>
          error ? reject(error) : resolve(),
        ),
      );
    } finally {
      silent.destroy();
    }

    await expect(main).toHaveURL(/\/sessions$/, { timeout: 30_000 });
    const [file] = sessionFiles(halvern);
    await expect.poll(() => fs.existsSync(file ?? '')).toBe(true);
    await expect.poll(() => JSON.parse(fs.readFileSync(file, 'utf8')).session?.userId).toBe('user_demo_rep');
  });
});
