import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium, test, type Browser, type Page } from '@playwright/test';
import { startCdpProxy } from '../../e2e/support/cdp-proxy';
import { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { buildDir, repoDir } from '../../e2e/support/paths';
import { freePort, Proc, waitFor } from '../../e2e/support/processes';
import { pssMegabytes } from '../idle/cpu';

/**
 * Cold start and idle memory of the program against a bare two-window Qt WebEngine program that loads a small page
 * (bench/startup/bare). Every round starts each program afresh with empty data directories, alternating which goes
 * first. Start: from the spawn to the first window showing its page (ours: the sign-in screen's button; the bare
 * program: its button), painted. Memory: proportional set size of the whole process tree with both windows open,
 * a few seconds after start.
 */

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const SETTLE_MS = Number(process.env.STARTUP_SETTLE_MS ?? 5000);
const FLAGS = '--disable-gpu --disable-background-networking --disable-component-update';

interface Sample {
  startMs: number;
  pssMb: number;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const median = (xs: number[]) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** The wall-clock moment, in the page, after `selector` is visible and a frame has been drawn with it. */
async function paintedAt(page: Page, selector: string): Promise<number> {
  await page.locator(selector).first().waitFor({ state: 'visible', timeout: 60_000 });
  return page.evaluate(
    () =>
      new Promise<number>((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.timeOrigin + performance.now()))),
      ),
  );
}

async function ours(display: Display, service: DemoService): Promise<Sample> {
  const halvern = new Halvern(display, service);
  halvern.extraEnv.QTWEBENGINE_CHROMIUM_FLAGS = FLAGS;
  // The bare program draws with OpenGL whatever it is; HALVERN_RENDERING=opengl makes ours do the same, like for like.
  if (process.env.HALVERN_RENDERING) halvern.extraEnv.HALVERN_RENDERING = process.env.HALVERN_RENDERING;
  try {
    const spawned = Date.now();
    await halvern.start();
    const main = await halvern.page('main', 60_000);
    const painted = await paintedAt(main, 'button:has-text("Sign in with Halvern")');
    await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'bench' });
    await halvern.page('widget', 60_000);
    await sleep(SETTLE_MS);
    return { startMs: painted - spawned, pssMb: pssMegabytes(halvern.process!.child.pid!) };
  } finally {
    await halvern.dispose();
  }
}

async function bare(display: Display): Promise<Sample> {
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
    await sleep(SETTLE_MS);
    return { startMs: painted - spawned, pssMb: pssMegabytes(proc.child.pid!) };
  } finally {
    await browser?.close().catch(() => {});
    await proxy?.close();
    await proc.stop();
    fs.rmSync(home, { recursive: true, force: true });
  }
}

test('cold start and idle memory against a bare two-window Qt WebEngine program', async () => {
  const display = await Display.start();
  const service = await DemoService.start();
  const samples: Record<'ours' | 'bare', Sample[]> = { ours: [], bare: [] };
  const load0 = os.loadavg()[0];
  try {
    for (let round = 0; round < ROUNDS; round++) {
      const order: Array<'ours' | 'bare'> = round % 2 ? ['bare', 'ours'] : ['ours', 'bare'];
      for (const which of order) {
        const s = which === 'ours' ? await ours(display, service) : await bare(display);
        samples[which].push(s);
        console.log(`${which.padEnd(5)} start ${s.startMs.toFixed(0).padStart(5)} ms  PSS ${s.pssMb.toFixed(0)} MB  load ${os.loadavg()[0].toFixed(2)}`);
      }
    }
  } finally {
    await service.stop();
    await display.stop();
  }
  const m = (which: 'ours' | 'bare', key: keyof Sample) => median(samples[which].map((s) => s[key]));
  const load1 = os.loadavg()[0];
  console.log(
    [
      '',
      'measure | ours | bare | ratio',
      `cold start to the first page painted (median of ${ROUNDS}) | ${m('ours', 'startMs').toFixed(0)} ms | ${m('bare', 'startMs').toFixed(0)} ms | ×${(m('ours', 'startMs') / m('bare', 'startMs')).toFixed(2)}`,
      `idle memory, both windows, PSS (median of ${ROUNDS}) | ${m('ours', 'pssMb').toFixed(0)} MB | ${m('bare', 'pssMb').toFixed(0)} MB | ×${(m('ours', 'pssMb') / m('bare', 'pssMb')).toFixed(2)}`,
      `load average ${load0.toFixed(2)} → ${load1.toFixed(2)}`,
    ].join('\n'),
  );
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, `startup-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(file, JSON.stringify({ rounds: ROUNDS, samples, load: [load0, load1] }, null, 2));
  console.log(`results: ${file}`);
});
