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
import { fmt, installPaintProbe, paintTimes, quantile } from '../support/paint';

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
const LOAD = { tipEvery: 17, answerEvery: 50 };
const QUIET = '--disable-background-networking --disable-component-update';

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

async function measureLines(service: DemoService, page: Page): Promise<number[]> {
  const r = await service.control<Lines>('call/lines', { count: MEASURED, intervalMs: 60, ...LOAD });
  const times = await paintTimes(
    page,
    r.lines.map((l) => l.marker),
    30_000,
  );
  return r.lines.filter((l) => times[l.marker]).map((l) => times[l.marker].painted - l.atMs);
}

/** Ends the call, goes back to the meetings list, lets the program settle and answers its PSS in MB. */
async function afterCall(halvern: Halvern, service: DemoService, main: Page): Promise<number> {
  await service.control('call/end', {});
  await halvern.invoke('widget', 'window|close').catch(() => {});
  await main.evaluate(() => window.history.pushState(null, '', '/sessions'));
  await main.evaluate(() => window.dispatchEvent(new PopStateEvent('popstate')));
  await main.waitForURL(/\/sessions$/);
  await sleep(SETTLE_MS);
  return pssMegabytes(halvern.process!.child.pid!);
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
    const result: { at500?: number[]; at5000?: number[]; pss?: number } = {};
    let have = 3;
    if (lines >= 5000) {
      have = await fillTo(service, main, have, 500);
      result.at500 = await measureLines(service, main);
      have += MEASURED;
      have = await fillTo(service, main, have, 5000);
      result.at5000 = await measureLines(service, main);
    } else {
      await fillTo(service, main, have, lines);
    }
    result.pss = await afterCall(halvern, service, main);
    return result;
  } finally {
    await halvern.dispose();
    await service.stop();
    await display.stop();
  }
}

test('a long call: new line to paint at 500 and 5,000 lines, and memory after it', async () => {
  const load0 = os.loadavg()[0];
  const short = await run(50);
  console.log(`50-line call: PSS ${fmt(short.pss!)} MB  load ${fmt(os.loadavg()[0], 2)}`);
  const long = await run(5000);
  const p = (xs: number[], q: number) => quantile(xs, q);
  const lines = [
    '',
    `new line to paint on the live page (${MEASURED} lines 60 ms apart), ms from the service's write to the frame drawn`,
    'lines held | n | p50 | p95',
    `500 | ${long.at500!.length} | ${fmt(p(long.at500!, 0.5))} | ${fmt(p(long.at500!, 0.95))}`,
    `5,000 | ${long.at5000!.length} | ${fmt(p(long.at5000!, 0.5))} | ${fmt(p(long.at5000!, 0.95))}`,
    `p95 5,000 ÷ 500: ×${fmt(p(long.at5000!, 0.95) / p(long.at500!, 0.95), 2)} (aim: p95 < 16 ms, ×1.3 at most)`,
    `PSS after the call: 5,000 lines ${fmt(long.pss!)} MB, 50 lines ${fmt(short.pss!)} MB, ×${fmt(long.pss! / short.pss!, 2)} (aim: ×1.15 at most)`,
    `load ${fmt(load0, 2)} → ${fmt(os.loadavg()[0], 2)}`,
  ];
  console.log(lines.join('\n'));
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, `long-call-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(file, JSON.stringify({ measured: MEASURED, load: LOAD, short, long }, null, 2));
  console.log(`results: ${file}`);
});
