import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test, type Page } from '@playwright/test';
import { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { repoDir } from '../../e2e/support/paths';
import { signIn } from '../../e2e/support/sign-in';
import { cpuPercent, sampleTimes } from './cpu';

/**
 * CPU of the whole program (host, engine, renderers) while a live call is on screen: the main window on the live
 * page with the live badge, and the widget window open. Beside it, in the same program and the same run, the same
 * screens with every animation and pulse removed: what is left is the cost of sitting there. Rounds alternate.
 *
 * Each drawing path is a program start of its own: "default" leaves it to the program (which draws in software
 * when OpenGL is only a software rasteriser), "opengl" keeps OpenGL whatever it is (HALVERN_RENDERING=opengl),
 * "software" forces only the engine's software compositing (--disable-gpu), "software-quick" also draws the
 * window's scene with Qt Quick's software renderer. "screen-reader" and "session-bus" are the default path with a
 * session bus whose accessibility bus is on, and off.
 */

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const SECONDS = Number(process.env.IDLE_SECONDS ?? 10);
const SETTLE_MS = 5000;
const PATHS = (process.env.IDLE_PATHS ?? 'default,opengl,tray').split(',') as Array<
  'default' | 'opengl' | 'software' | 'software-quick' | 'session-bus' | 'screen-reader' | 'tray'
>;
const MEETING = 'evt_discovery_acme';
const QUIET = '--disable-background-networking --disable-component-update';

type Variant = 'ours' | 'still';
interface Round {
  variant: Variant;
  total: number;
  rasteriser: number;
}

const STILL_CSS = `
  *, *::before, *::after { animation: none !important; transition: none !important; }
  .halvern-live-dot::after { display: none !important; }
`;

async function setStill(pages: Page[], still: boolean) {
  for (const page of pages) {
    await page.evaluate(
      ([css, on]) => {
        document.getElementById('bench-still')?.remove();
        if (!on) return;
        const style = document.createElement('style');
        style.id = 'bench-still';
        style.textContent = css;
        document.head.append(style);
      },
      [STILL_CSS, still] as const,
    );
  }
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const median = (xs: number[]) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (x: number, digits = 1) => (Number.isFinite(x) ? x.toFixed(digits) : String(x));

/**
 * What changes in each page without anyone touching it, over `ms`: DOM mutations counted by what they touched
 * (an attribute of an element, or the text under one), and the running CSS animations. A change of the DOM is a
 * repaint of that spot; a running animation is a repaint every frame.
 */
async function changesPerSecond(pages: Page[], ms: number): Promise<string[]> {
  const start = (page: Page) =>
    page.evaluate(() => {
      const counts: Record<string, number> = {};
      const describe = (node: Node | null) => {
        const el = (node instanceof Element ? node : node?.parentElement) ?? null;
        if (!el) return '?';
        const cls = typeof el.className === 'string' ? el.className.split(' ').filter(Boolean).slice(0, 2).join('.') : '';
        return `${el.tagName.toLowerCase()}${cls ? `.${cls}` : ''}`;
      };
      const observer = new MutationObserver((records) => {
        for (const r of records) {
          const key = r.type === 'attributes' ? `${describe(r.target)} [${r.attributeName}]` : `${describe(r.target)} text`;
          counts[key] = (counts[key] ?? 0) + 1;
        }
      });
      observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
      (window as unknown as { __benchChanges: () => unknown }).__benchChanges = () => {
        observer.disconnect();
        const animations = document
          .getAnimations()
          .filter((a) => a.playState === 'running')
          .map((a) => `${(a as CSSAnimation).animationName ?? 'animation'} on ${describe((a.effect as KeyframeEffect | null)?.target ?? null)}`);
        return { counts, animations };
      };
    });
  await Promise.all(pages.map(start));
  await sleep(ms);
  const out: string[] = [];
  for (const page of pages) {
    const r = (await page.evaluate(() => (window as unknown as { __benchChanges: () => unknown }).__benchChanges())) as {
      counts: Record<string, number>;
      animations: string[];
    };
    const label = await page.evaluate(() => window.__HALVERN__?.label ?? '?');
    const changes = Object.entries(r.counts)
      .sort((a, b) => b[1] - a[1])
      .map(([k, n]) => `${k} ${fmt(n / (ms / 1000), 2)}/s`);
    out.push(`${label}: ${changes.join(', ') || 'no DOM changes'}; running animations: ${r.animations.join(', ') || 'none'}`);
  }
  return out;
}

async function measure(pid: number): Promise<{ total: number; rasteriser: number }> {
  const before = sampleTimes(pid);
  const start = performance.now();
  await sleep(SECONDS * 1000);
  return cpuPercent(before, sampleTimes(pid), (performance.now() - start) / 1000);
}

test('CPU with a live call on screen, against the same screens standing still', async () => {
  const summary: Record<string, unknown> = {};
  const lines = ['', `engine path | ours (% of one core) | still | llvmpipe threads, ours | load before → after`];
  for (const enginePath of PATHS) {
    const load0 = os.loadavg()[0];
    const display = await Display.start();
    const service = await DemoService.start();
    const halvern = new Halvern(display, service);
    const forceSoftware = enginePath === 'software' || enginePath === 'software-quick';
    halvern.extraEnv.QTWEBENGINE_CHROMIUM_FLAGS = forceSoftware ? `--disable-gpu ${QUIET}` : QUIET;
    if (enginePath === 'opengl') halvern.extraEnv.HALVERN_RENDERING = 'opengl';
    if (enginePath === 'software-quick') halvern.extraEnv.QT_QUICK_BACKEND = 'software';
    // The desktop's accessibility bus: "screen-reader" says an assistive technology is on (the engine then builds
    // the pages' accessible tree), "session-bus" is the same session bus with it off, the baseline for that cost.
    if (enginePath === 'session-bus') halvern.withKeyring = true;
    if (enginePath === 'screen-reader') halvern.withScreenReader = true;
    const rounds: Round[] = [];
    try {
      await halvern.start();
      let pages: Page[];
      if (enginePath === 'tray') {
        // Signed in, no call, the main window closed to the tray: the program waiting for the next call.
        const main = await signIn(halvern);
        await main.getByRole('table').or(main.getByRole('list')).first().waitFor({ timeout: 30_000 }).catch(() => {});
        await halvern.invoke('main', 'window|hide');
        pages = [main];
      } else {
        const main = await signIn(halvern);
        await service.control('call/start', { paused: true });
        // The frame finds the live call on its next poll of the active session; its badge leads to the live page.
        const badge = main.locator('button:has(.halvern-live-dot)').first();
        await badge.waitFor({ timeout: 45_000 });
        await badge.click();
        await main.waitForURL(new RegExp(`/live/${MEETING}`));
        await main.locator('[data-live-session-page]').waitFor({ timeout: 30_000 });
        await halvern.invoke('main', 'open_widget_window', { calendarEventId: MEETING });
        const widget = await halvern.page('widget');
        pages = [main, widget];
      }
      // Let start-up work (fonts, first reads, the widget's page) finish before measuring.
      await sleep(5000);
      const changes = await changesPerSecond(pages, 10_000);
      for (const line of changes) console.log(`${enginePath} ${line}`);
      summary[`${enginePath} changes`] = changes;
      if (process.env.IDLE_SCREENSHOTS) {
        display.screenshot(path.join(repoDir, 'bench', 'results', `idle-screen-${enginePath}.png`));
      }
      const pid = halvern.process!.child.pid!;
      for (let round = 0; round < ROUNDS; round++) {
        const order: Variant[] = round % 2 ? ['still', 'ours'] : ['ours', 'still'];
        for (const variant of order) {
          await setStill(pages, variant === 'still');
          // Lifting the still styles replays the one-off animations (the widget's three-beat dot when a call is
          // live lasts 3.6 s); let them end, so that a round measures the steady state.
          await sleep(SETTLE_MS);
          const r = await measure(pid);
          rounds.push({ variant, ...r });
          console.log(
            `${enginePath.padEnd(9)} ${variant.padEnd(6)} ${fmt(r.total).padStart(6)} %  (llvmpipe ${fmt(r.rasteriser)} %)  load ${fmt(os.loadavg()[0], 2)}`,
          );
        }
      }
    } finally {
      await halvern.dispose();
      await service.stop();
      await display.stop();
    }
    const of = (v: Variant) => rounds.filter((r) => r.variant === v);
    const ours = median(of('ours').map((r) => r.total));
    const still = median(of('still').map((r) => r.total));
    const raster = median(of('ours').map((r) => r.rasteriser));
    const load1 = os.loadavg()[0];
    lines.push(`${enginePath} | ${fmt(ours)} | ${fmt(still)} | ${fmt(raster)} | ${fmt(load0, 2)} → ${fmt(load1, 2)}`);
    summary[enginePath] = { ours, still, difference: ours - still, rasteriser: raster, rounds, load: [load0, load1] };
  }
  console.log(lines.join('\n'));
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, `idle-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(file, JSON.stringify({ rounds: ROUNDS, seconds: SECONDS, summary }, null, 2));
  console.log(`results: ${file}`);
});
