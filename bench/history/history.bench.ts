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
  return (await handle.jsonValue()) as number;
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

async function run(meetings: number) {
  const display = await Display.start();
  const service = await DemoService.start(['--quiet']);
  const halvern = new Halvern(display, service);
  halvern.extraEnv.QTWEBENGINE_CHROMIUM_FLAGS = `--disable-gpu ${QUIET}`;
  try {
    await service.control('history/clear', { organizationId: 'org_northwind' });
    await service.control('history/seed', { count: meetings });
    await halvern.start();
    const main = await signIn(halvern);
    await main.locator(ROW).first().waitFor({ timeout: 60_000 });
    const paints = [await firstPaint(main), await firstPaint(main), await firstPaint(main)];
    if (process.env.BENCH_PROFILE === '1') await cpuProfiled(main, `history-${meetings}-paint`, async () => void (await firstPaint(main)));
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

test('a big history: keystroke to paint and first paint of the meetings list', async () => {
  const load0 = os.loadavg()[0];
  const results: Record<string, Array<{ paint: number; paints: number[]; keys: number[] }>> = { big: [], small: [] };
  for (let round = 0; round < ROUNDS; round++) {
    const order: Array<'big' | 'small'> = round % 2 ? ['small', 'big'] : ['big', 'small'];
    for (const which of order) {
      const r = await run(which === 'big' ? BIG : 20);
      results[which].push(r);
      console.log(
        `round ${round + 1} ${which === 'big' ? BIG : 20} meetings: first paint ${fmt(r.paint)} ms, ` +
          `keystroke p50 ${fmt(quantile(r.keys, 0.5))} p95 ${fmt(quantile(r.keys, 0.95))} ms (n ${r.keys.length})  load ${fmt(os.loadavg()[0], 2)}`,
      );
    }
  }
  const row = (which: 'big' | 'small') => {
    const keys = results[which].flatMap((r) => r.keys);
    return { paint: median(results[which].map((r) => r.paint)), p50: quantile(keys, 0.5), p95: quantile(keys, 0.95), n: keys.length };
  };
  const big = row('big');
  const small = row('small');
  const lines = [
    '',
    `meetings | first paint after reload (median of ${ROUNDS} starts × 3) | keystroke to paint p50 | p95 | n`,
    `${BIG} | ${fmt(big.paint)} ms | ${fmt(big.p50)} ms | ${fmt(big.p95)} ms | ${big.n}`,
    `20 | ${fmt(small.paint)} ms | ${fmt(small.p50)} ms | ${fmt(small.p95)} ms | ${small.n}`,
    `first paint ×${fmt(big.paint / small.paint, 2)} (aim ×1.2 at most); keystroke p95 aim < 50 ms; load ${fmt(load0, 2)} → ${fmt(os.loadavg()[0], 2)}`,
  ];
  console.log(lines.join('\n'));
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, `history-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(file, JSON.stringify({ rounds: ROUNDS, meetings: BIG, big, small, results }, null, 2));
  console.log(`results: ${file}`);
});
