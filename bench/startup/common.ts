import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium, type Browser, type Page } from '@playwright/test';
import { startCdpProxy } from '../../e2e/support/cdp-proxy';
import { Display } from '../../e2e/support/display';
import { buildDir } from '../../e2e/support/paths';
import { freePort, Proc, waitFor } from '../../e2e/support/processes';
import { pssMegabytes } from '../idle/cpu';

// What the start-up benchmarks share: the bare two-window program they compare against, and how a paint is seen.

export const FLAGS = '--disable-gpu --disable-background-networking --disable-component-update';

export interface Sample {
  startMs: number;
  pssMb: number;
}

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
export const median = (xs: number[]) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** The wall-clock moment, in the page, after `selector` is visible and a frame has been drawn with it. */
export async function paintedAt(page: Page, selector: string): Promise<number> {
  await page.locator(selector).first().waitFor({ state: 'visible', timeout: 60_000 });
  return page.evaluate(
    () =>
      new Promise<number>((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.timeOrigin + performance.now()))),
      ),
  );
}

/** Starts the bare two-window program afresh; its start is from the spawn to its button painted. */
export async function bare(display: Display, settleMs: number): Promise<Sample> {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'halvern-bare-'));
  const port = await freePort();
  const env = {
    ...process.env,
    HOME: home,
    DISPLAY: display.name,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QTWEBENGINE_CHROMIUM_FLAGS: FLAGS,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  };
  const spawned = Date.now();
  const proc = new Proc(path.join(buildDir(), 'bench', 'startup', 'bare', 'halvern-bench-bare'), [], env);
  let browser: Browser | undefined;
  let proxy: { close: () => Promise<void> } | undefined;
  try {
    await waitFor(
      'the bare program to open its debugging port',
      async () => ((await fetch(`http://127.0.0.1:${port}/json/version`)).ok ? true : undefined),
      45_000,
    );
    const p = await startCdpProxy(port);
    proxy = p;
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${p.port}`);
    const page = await waitFor('a page', async () => browser!.contexts().flatMap((c) => c.pages())[0], 30_000);
    const painted = await paintedAt(page, 'button');
    await sleep(settleMs);
    return { startMs: painted - spawned, pssMb: pssMegabytes(proc.child.pid!) };
  } finally {
    await browser?.close().catch(() => {});
    await proxy?.close();
    await proc.stop();
    fs.rmSync(home, { recursive: true, force: true });
  }
}
