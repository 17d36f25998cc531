import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test, type Page } from '@playwright/test';
import { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { repoDir } from '../../e2e/support/paths';
import { signIn } from '../../e2e/support/sign-in';
import { fmt, median, quantile } from '../support/paint';
import { cpuProfiled } from '../support/profile';
import { Trace, traceLine } from '../support/trace';

/**
 * A big history in the real program: the demo service's workspace holds `BENCH_MEETINGS` (5,000) past meetings
 * (`POST /__control/history/seed`) or 20, each in a program start of its own, alternating over the rounds.
 * First paint: the main page reloaded on the meetings list, from the start of the navigation to the first frame
 * that has the list's rows. Keystroke: a search typed one character at a time; from each keydown to the frame
 * drawn after the list changed (a probe injected by the benchmark: a MutationObserver on the page, then a frame,
 * then a task posted from it).
 */

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 2);
const BIG = Number(process.env.BENCH_MEETINGS ?? 5000);
const QUERIES = ['acme 1', 'globex 2', 'demo — hooli', 'follow-up wonka 3'];
const ROW = 'tbody tr[data-look]';
const QUIET = '--disable-background-networking --disable-component-update';

async function firstPaint(page: Page): Promise<number> {
  await page.reload();
  const handle = await page.waitForFunction((row) => (document.querySelector(row) ? performance.now() : 0), ROW, {
    polling: 'raf',
    timeout: 60_000,
  });
  const at = (await handle.jsonValue()) as number;
  if (process.env.BENCH_PHASES === '1') {
    // Where the reload's time went: the document, the list's code and words arriving, the history's request (asked,
    // answered in full), the rows' frame.
    const phases = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming;
      const list = performance
        .getEntriesByType('resource')
        .find((e) => e.name.includes('/live-session/history')) as PerformanceResourceTiming | undefined;
      const loaded = (part: string) =>
        (performance.getEntriesByType('resource').find((e) => e.name.includes(part)) as PerformanceResourceTiming | undefined)
          ?.responseEnd ?? NaN;
      return {
        document: nav.domInteractive,
        screenCode: loaded('/meetings-screen-'),
        screenWords: loaded('/words-history-'),
        listAsked: list?.startTime ?? NaN,
        listAnswered: list?.responseEnd ?? NaN,
      };
    });
    console.log(`  reload: ${Object.entries(phases).map(([k, v]) => `${k} ${fmt(v)}`).join('  ')}  rows ${fmt(at)} ms`);
  }
  return at;
}

async function keystrokes(page: Page): Promise<number[]> {
  const search = page.getByRole('textbox', { name: 'Search meetings by title' });
  const out: number[] = [];
  await page.evaluate(() => {
    const now = () => performance.now();
    const w = window as unknown as { __keys: number[]; __keyAt: number | null };
    w.__keys = [];
    w.__keyAt = null;
    document.addEventListener('keydown', () => (w.__keyAt = now()), { capture: true });
    const table = document.body;
    new MutationObserver(() => {
      const at = w.__keyAt;
      if (at === null) return;
      w.__keyAt = null;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => w.__keys.push(now() - at);
        channel.port2.postMessage(0);
      });
    }).observe(table, { subtree: true, childList: true, characterData: true });
  });
  for (const query of QUERIES) {
    await search.fill('');
    await page.waitForTimeout(300);
    await search.click();
    for (const ch of query) {
      await page.keyboard.type(ch);
      await page.waitForTimeout(150);
    }
    await page.waitForTimeout(500);
  }
  out.push(...(await page.evaluate(() => (window as unknown as { __keys: number[] }).__keys)));
  return out;
}

async function run(meetings: number, program: string | null) {
  const display = await Display.start();
  const service = await DemoService.start(['--quiet']);
  const halvern = new Halvern(display, service);
  if (program) halvern.useProgram(program);
  halvern.extraEnv.QTWEBENGINE_CHROMIUM_FLAGS = `--disable-gpu ${QUIET}`;
  try {
    await service.control('history/clear', { organizationId: 'org_northwind' });
    await service.control('history/seed', { count: meetings });
    await halvern.start();
    const main = await signIn(halvern);
    await main.locator(ROW).first().waitFor({ timeout: 60_000 });
    const paints = [await firstPaint(main), await firstPaint(main), await firstPaint(main)];
    if (process.env.BENCH_PROFILE === '1') await cpuProfiled(main, `history-${meetings}-paint`, async () => void (await firstPaint(main)));
    if (process.env.BENCH_TRACE === '1') {
      const reload = await Trace.start(main);
      await firstPaint(main);
      await reload.save(path.join(repoDir, 'bench', 'results', `history-${meetings}-paint.trace.json`));
    }
    const trace = process.env.BENCH_TRACE === '1' ? await Trace.start(main) : null;
    let keys: number[] = [];
    if (process.env.BENCH_PROFILE === '1') await cpuProfiled(main, `history-${meetings}-keys`, async () => void (keys = await keystrokes(main)));
    else keys = await keystrokes(main);
    if (trace) console.log(`  ${meetings} meetings, main thread per keystroke: ${traceLine(await trace.stop(), keys.length)}`);
    return { paint: median(paints), paints, keys };
  } finally {
    await halvern.dispose();
    await service.stop();
    await display.stop();
  }
}

type Result = { paint: number; paints: number[]; keys: number[] };

test('a big history: keystroke to paint and first paint of the meetings list', async () => {
  const load0 = os.loadavg()[0];
  // Another program file (BENCH_BASELINE) runs in the same rounds, alternating with the build's, for a before/after
  // on one machine under one load.
  const baseline = process.env.BENCH_BASELINE || null;
  const programs: Array<{ name: string; file: string | null }> = baseline
    ? [{ name: 'baseline', file: baseline }, { name: 'build', file: null }]
    : [{ name: 'build', file: null }];
  const results: Record<string, Record<'big' | 'small', Result[]>> = {};
  for (const p of programs) results[p.name] = { big: [], small: [] };
  for (let round = 0; round < ROUNDS; round++) {
    const sizes: Array<'big' | 'small'> = round % 2 ? ['small', 'big'] : ['big', 'small'];
    const order = round % 2 ? [...programs].reverse() : programs;
    for (const which of sizes) {
      for (const program of order) {
        const r = await run(which === 'big' ? BIG : 20, program.file);
        results[program.name][which].push(r);
        console.log(
          `round ${round + 1} ${program.name} ${which === 'big' ? BIG : 20} meetings: first paint ${fmt(r.paint)} ms, ` +
            `keystroke p50 ${fmt(quantile(r.keys, 0.5))} p95 ${fmt(quantile(r.keys, 0.95))} ms (n ${r.keys.length})  load ${fmt(os.loadavg()[0], 2)}`,
        );
      }
    }
  }
  const row = (runs: Result[]) => {
    const keys = runs.flatMap((r) => r.keys);
    const paints = runs.map((r) => r.paint);
    return {
      paint: median(paints),
      paintRange: [Math.min(...paints), Math.max(...paints)],
      p50: quantile(keys, 0.5),
      p95: quantile(keys, 0.95),
      p95s: runs.map((r) => quantile(r.keys, 0.95)),
      n: keys.length,
    };
  };
  const summary: Record<string, { big: ReturnType<typeof row>; small: ReturnType<typeof row> }> = {};
  const lines = ['', `program | meetings | first paint after reload (median of ${ROUNDS} starts × 3; range) | keystroke to paint p50 | p95 (per start) | n`];
  for (const p of programs) {
    const big = row(results[p.name].big);
    const small = row(results[p.name].small);
    summary[p.name] = { big, small };
    for (const [size, r] of [[BIG, big], [20, small]] as const) {
      lines.push(
        `${p.name} | ${size} | ${fmt(r.paint)} ms (${r.paintRange.map((v) => fmt(v)).join('–')}) | ${fmt(r.p50)} ms | ` +
          `${fmt(r.p95)} ms (${r.p95s.map((v) => fmt(v)).join(', ')}) | ${r.n}`,
      );
    }
    lines.push(`${p.name}: first paint ×${fmt(big.paint / small.paint, 2)} (aim ×1.2 at most); keystroke p95 aim < 50 ms`);
  }
  if (baseline) {
    const [b, n] = [summary.baseline, summary.build];
    lines.push(
      `build / baseline: ${BIG} keystroke p50 ×${fmt(n.big.p50 / b.big.p50, 2)} p95 ×${fmt(n.big.p95 / b.big.p95, 2)}, ` +
        `20 keystroke p95 ×${fmt(n.small.p95 / b.small.p95, 2)}, first paint ${BIG} ×${fmt(n.big.paint / b.big.paint, 2)} ` +
        `20 ×${fmt(n.small.paint / b.small.paint, 2)}`,
    );
  }
  lines.push(`load ${fmt(load0, 2)} → ${fmt(os.loadavg()[0], 2)}`);
  console.log(lines.join('\n'));
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, `history-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(file, JSON.stringify({ rounds: ROUNDS, meetings: BIG, baseline, summary, results }, null, 2));
  console.log(`results: ${file}`);
});
