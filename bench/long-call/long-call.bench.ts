import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test, type Page } from '@playwright/test';
import { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { repoDir } from '../../e2e/support/paths';
import { pssMegabytes } from '../idle/cpu';
import { liveCallOnScreen } from '../support/live-call';
import { cpuProfiled } from '../support/profile';
import { fmt, installPaintProbe, median, paintTimes, quantile } from '../support/paint';

/**
 * A long call in the real program, the live page and the widget on screen. The demo service appends transcript
 * lines (`POST /__control/call/lines`, with a tip after every 17th line and an answer after every 50th: 5,000 lines
 * carry about 300 tips and 100 answers) and stamps each line's write; the live page reports when it painted each
 * line. New line to paint is measured over `BENCH_LINES` lines written 60 ms apart once the call holds 500 lines,
 * and again once it holds 5,000. Memory: PSS of the whole program tree once the call has ended and the window is
 * back on the meetings list, against a second start of the same program after a 50-line call.
 */

const MEASURED = Number(process.env.BENCH_LINES ?? 100);
const SETTLE_MS = Number(process.env.BENCH_SETTLE_MS ?? 8000);
// The whole tree's PSS differs by tens of MB from one program start to the next (which helper processes the engine
// keeps, and when it trims them), so memory is the median over rounds, each a start of its own for both calls.
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 1);
const LOAD = { tipEvery: 17, answerEvery: 50 };
const QUIET = '--disable-background-networking --disable-component-update';
// A CPU profile of the page while the lines at 5,000 are measured (see bench/support/profile.ts).
const PROFILE = process.env.BENCH_PROFILE === '1';

interface Lines {
  lines: Array<{ marker: string; atMs: number }>;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function fillTo(service: DemoService, page: Page, current: number, target: number): Promise<number> {
  let have = current;
  while (have < target) {
    const count = Math.min(500, target - have);
    const r = await service.control<Lines>('call/lines', { count, ...LOAD });
    await paintTimes(page, [r.lines.at(-1)!.marker], 60_000);
    have += count;
  }
  return have;
}

async function measureLines(service: DemoService, page: Page): Promise<LineTimes[]> {
  const r = await service.control<Lines>('call/lines', { count: MEASURED, intervalMs: 60, ...LOAD });
  const times = await paintTimes(
    page,
    r.lines.map((l) => l.marker),
    30_000,
  );
  return r.lines
    .filter((l) => times[l.marker])
    .map((l) => {
      const t = times[l.marker];
      return { total: t.painted - l.atMs, toDom: t.dom - l.atMs, toPaint: t.painted - t.dom };
    });
}

/**
 * Ends the call, goes back to the meetings list, lets the program settle and answers its PSS and the main page's
 * script heap in MB.
 */
async function afterCall(halvern: Halvern, service: DemoService, main: Page): Promise<Memory> {
  await service.control('call/end', {});
  await halvern.invoke('widget', 'window|close').catch(() => {});
  await main.evaluate(() => window.history.pushState(null, '', '/sessions'));
  await main.evaluate(() => window.dispatchEvent(new PopStateEvent('popstate')));
  await main.waitForURL(/\/sessions$/);
  await sleep(SETTLE_MS);
  const pss = await pssMegabytes(halvern.process!.child.pid!);
  // What the main page's script heap still holds: as left, and after a full collection. Data a call leaves behind
  // stays after the collection; garbage and a heap not yet shrunk do not.
  const cdp = await main.context().newCDPSession(main);
  const heap = async () => ((await cdp.send('Runtime.getHeapUsage')) as { usedSize: number }).usedSize / 1e6;
  const heapLeft = await heap();
  await cdp.send('HeapProfiler.collectGarbage');
  const heapKept = await heap();
  await cdp.detach();
  return { pss, heapLeft, heapKept };
}

interface Memory {
  pss: number;
  heapLeft: number;
  heapKept: number;
}

interface LineTimes {
  /** The service's write to the frame drawn. */
  total: number;
  /** The service's write to the line in the page's DOM: the relay and the page's script. */
  toDom: number;
  /** The DOM change to the frame drawn: the page's style, layout and paint. */
  toPaint: number;
}

async function run(lines: number) {
  const display = await Display.start();
  const service = await DemoService.start(['--quiet']);
  const halvern = new Halvern(display, service);
  halvern.extraEnv.QTWEBENGINE_CHROMIUM_FLAGS = `--disable-gpu ${QUIET}`;
  try {
    await halvern.start();
    const { main } = await liveCallOnScreen(halvern, service);
    await installPaintProbe(main, 'linemark-\\d{6}');
    const result: { at500?: LineTimes[]; at5000?: LineTimes[]; memory?: Memory } = {};
    let have = 3;
    if (lines >= 5000) {
      have = await fillTo(service, main, have, 500);
      result.at500 = await measureLines(service, main);
      have += MEASURED;
      have = await fillTo(service, main, have, 5000);
      if (PROFILE) {
        await cpuProfiled(main, 'long-call-5000', async () => {
          result.at5000 = await measureLines(service, main);
        });
      } else {
        result.at5000 = await measureLines(service, main);
      }
    } else {
      await fillTo(service, main, have, lines);
    }
    result.memory = await afterCall(halvern, service, main);
    return result;
  } finally {
    await halvern.dispose();
    await service.stop();
    await display.stop();
  }
}

test('a long call: new line to paint at 500 and 5,000 lines, and memory after it', async () => {
  const load0 = os.loadavg()[0];
  const shorts: Awaited<ReturnType<typeof run>>[] = [];
  const longs: Awaited<ReturnType<typeof run>>[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    shorts.push(await run(50));
    longs.push(await run(5000));
  }
  const middle = (ms: Memory[]): Memory => ({
    pss: median(ms.map((m) => m.pss)),
    heapLeft: median(ms.map((m) => m.heapLeft)),
    heapKept: median(ms.map((m) => m.heapKept)),
  });
  const short = { memory: middle(shorts.map((r) => r.memory!)) };
  const long = {
    at500: longs.flatMap((r) => r.at500!),
    at5000: longs.flatMap((r) => r.at5000!),
    memory: middle(longs.map((r) => r.memory!)),
  };
  const mem = (m: Memory) => `PSS ${fmt(m.pss)} MB, main page's heap ${fmt(m.heapLeft)} MB (${fmt(m.heapKept)} MB after a collection)`;
  console.log(`50-line call: ${mem(short.memory!)}; PSS per round ${shorts.map((r) => fmt(r.memory!.pss)).join(', ')} MB`);
  console.log(`5,000-line call: PSS per round ${longs.map((r) => fmt(r.memory!.pss)).join(', ')} MB`);
  const p = (xs: LineTimes[], q: number, part: keyof LineTimes = 'total') => quantile(xs.map((x) => x[part]), q);
  const row = (label: string, xs: LineTimes[]) =>
    `${label} | ${xs.length} | ${fmt(p(xs, 0.5))} | ${fmt(p(xs, 0.95))} | ${fmt(p(xs, 0.5, 'toDom'))} | ${fmt(p(xs, 0.5, 'toPaint'))} / ${fmt(p(xs, 0.95, 'toPaint'))}`;
  const lines = [
    '',
    `new line to paint on the live page (${MEASURED} lines 60 ms apart), ms`,
    "lines held | n | write to frame p50 | p95 | write to DOM p50 | DOM to frame p50 / p95",
    row('500', long.at500!),
    row('5,000', long.at5000!),
    `p95 5,000 ÷ 500: ×${fmt(p(long.at5000!, 0.95) / p(long.at500!, 0.95), 2)} (aim: p95 < 16 ms, ×1.3 at most)`,
    `after the 5,000-line call: ${mem(long.memory!)}`,
    `PSS 5,000 lines ÷ 50 lines: ×${fmt(long.memory!.pss / short.memory!.pss, 2)} (aim: ×1.15 at most)`,
    `load ${fmt(load0, 2)} → ${fmt(os.loadavg()[0], 2)}`,
  ];
  console.log(lines.join('\n'));
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, `long-call-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(file, JSON.stringify({ measured: MEASURED, load: LOAD, rounds: ROUNDS, shorts, longs }, null, 2));
  console.log(`results: ${file}`);
});
