import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test, type Page } from '@playwright/test';
import { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { repoDir } from '../../e2e/support/paths';
import { signIn } from '../../e2e/support/sign-in';
import { cpuProfiled } from '../support/profile';
import { fmt, median, quantile } from '../support/paint';
import { Trace, traceLine } from '../support/trace';
import { type Program, programsFromEnv } from '../support/programs';

/**
 * A three-hour call's review in the real program, against a five-minute call in the same program start. The demo
 * service seeds both finished calls with their whole review and a playable recording
 * (`POST /__control/review/seed`). Each figure is observed in the page by a probe the benchmark injects (no product
 * code takes part): a MutationObserver notes the DOM change, then a requestAnimationFrame after it and a task
 * posted from that frame, which runs once the frame has been drawn ("painted").
 *
 * - Open: from the click on the "Post Call Analysis" tab (the meeting's summary tab shown, its transcript loaded)
 *   to the frame that holds the call timeline and the first tab's content.
 * - Tick: the recording playing from the middle of the call; from each `timeupdate` (a capture listener on the
 *   window, before the player's own) to a listener on the media element registered after the player's, which runs
 *   once React has rendered and committed what the player's state change asked for ("work"), and to the frame
 *   drawn after the page changed ("paint"). Only ticks that changed the page count.
 * - Seek: Right pressed with the focus on the page, paused; from the keydown to the frame drawn after the page
 *   showed the new position.
 */

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 2);
const OPENS = Number(process.env.BENCH_OPENS ?? 3);
const TICK_SECONDS = Number(process.env.BENCH_TICK_SECONDS ?? 10);
const SEEKS = Number(process.env.BENCH_SEEKS ?? 30);
const LONG_MINUTES = Number(process.env.BENCH_LONG_MINUTES ?? 180);
const SHORT_MINUTES = 5;
const PROFILE = process.env.BENCH_PROFILE === '1';
const TRACE = process.env.BENCH_TRACE === '1';
const RAW_TRACE = process.env.BENCH_RAW_TRACE === '1';
// The programs compared (BENCH_PROGRAMS, see bench/support/programs.ts): each round starts each of them once, the
// order alternating.
const PROGRAMS = programsFromEnv();
const QUIET = '--disable-background-networking --disable-component-update';
const CALLS = { long: 'evt:review.long', short: 'evt:review.short' } as const;
type Which = keyof typeof CALLS;

interface Samples {
  open: number[];
  tickWork: number[];
  tickPaint: number[];
  seek: number[];
  seekEvent: number[];
  replay: number[];
}

declare global {
  interface Window {
    __bench?: {
      open: number[];
      tickWork: number[];
      tickPaint: number[];
      seek: number[];
      seekEvent: number[];
      openAt: number | null;
      keyAt: number | null;
      tickEnd: () => void;
      stop: () => void;
    };
  }
}

/** Installs the probe once per page: every figure below is read from window.__bench. */
async function installProbe(page: Page): Promise<void> {
  await page.evaluate(() => {
    window.__bench?.stop();
    const now = () => performance.now();
    const afterFrame = (done: (painted: number) => void) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          done(now());
          channel.port1.close();
        };
        channel.port2.postMessage(0);
      });
    const bench = {
      open: [] as number[],
      tickWork: [] as number[],
      tickPaint: [] as number[],
      seek: [] as number[],
      seekEvent: [] as number[],
      openAt: null as number | null,
      keyAt: null as number | null,
      tickEnd: () => {},
      stop: () => {},
    };
    let tickAt: number | null = null;
    let tickChanged = false;
    const openShown = () =>
      document.querySelector('[data-call-timeline]') &&
      document.querySelector('[data-post-call-view="full"] [role="tabpanel"]')?.childElementCount;
    const observer = new MutationObserver(() => {
      if (bench.openAt !== null && openShown()) {
        const at = bench.openAt;
        bench.openAt = null;
        afterFrame((painted) => bench.open.push(painted - at));
      }
      if (bench.keyAt !== null) {
        const at = bench.keyAt;
        bench.keyAt = null;
        afterFrame((painted) => bench.seek.push(painted - at));
      }
      if (tickAt !== null && !tickChanged) {
        tickChanged = true;
        const at = tickAt;
        afterFrame((painted) => bench.tickPaint.push(painted - at));
      }
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    const onClick = (event: Event) => {
      if ((event.target as Element | null)?.closest?.('[data-bench-open]')) bench.openAt = now();
    };
    let lastKeyAt: number | null = null;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'ArrowRight') bench.keyAt = lastKeyAt = now();
    };
    // How long the media element takes to announce the seek: the part of a seek the page does not control.
    const onSeeking = () => {
      if (lastKeyAt !== null) bench.seekEvent.push(now() - lastKeyAt);
      lastKeyAt = null;
    };
    const onTime = () => {
      tickAt = now();
      tickChanged = false;
    };
    // Registered on the media element after the player's own listener: by then the player has set its state and
    // React has rendered and committed (a store update renders in the microtask after the player's listener).
    bench.tickEnd = () => {
      if (tickAt !== null && tickChanged) bench.tickWork.push(now() - tickAt);
      tickAt = null;
    };
    window.addEventListener('click', onClick, true);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('timeupdate', onTime, true);
    window.addEventListener('seeking', onSeeking, true);
    bench.stop = () => {
      observer.disconnect();
      window.removeEventListener('click', onClick, true);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('timeupdate', onTime, true);
      window.removeEventListener('seeking', onSeeking, true);
    };
    window.__bench = bench;
  });
}

async function go(page: Page, id: string, tab: string) {
  await page.evaluate(
    ([meeting, value]) => {
      window.history.pushState({}, '', `/live/${meeting}?tab=${value}`);
      window.dispatchEvent(new PopStateEvent('popstate'));
    },
    [id, tab],
  );
}

const count = (page: Page, key: 'open' | 'seek' | 'tickWork') => page.evaluate((k) => window.__bench?.[k].length ?? 0, key);

/**
 * The first visit of a meeting in a program start: from the navigation to its analysis until the rail's transcript
 * holds the call's last lines (the transcript stream replays the whole call through the relay). The opens measured
 * afterwards switch tabs of a meeting whose transcript is in.
 */
async function replay(page: Page, id: string, lines: number): Promise<number> {
  const start = await page.evaluate(() => performance.now());
  await go(page, encodeURIComponent(id), 'analysis');
  const handle = await page.waitForFunction(
    (last) => {
      const list = document.querySelector<HTMLElement>('[data-post-call-view="full"] aside [role="region"]');
      if (!list) return 0;
      list.scrollTop = list.scrollHeight;
      let max = 0;
      for (const el of document.querySelectorAll('[data-block-id]')) max = Math.max(max, Number(el.getAttribute('data-block-id')));
      return max >= last ? performance.now() : 0;
    },
    lines - 20,
    { polling: 100, timeout: 600_000 },
  );
  return ((await handle.jsonValue()) as number) - start;
}

async function openAnalysis(page: Page, id: string): Promise<void> {
  await go(page, encodeURIComponent(id), 'summary');
  await page.locator('[data-summary-view]').waitFor({ timeout: 60_000 });
  await page.waitForTimeout(300);
  const tab = page.locator('label', { hasText: 'Post Call Analysis' });
  await tab.evaluate((el) => el.setAttribute('data-bench-open', ''));
  const before = await count(page, 'open');
  await tab.click();
  await page.waitForFunction((n) => (window.__bench?.open.length ?? 0) > n, before, { timeout: 60_000 });
}

/**
 * With BENCH_PROFILE=1: a CPU profile of the step, saved as review-<label>, and its costliest functions printed.
 * With BENCH_TRACE=1: the page's main thread during the step by kind (script, style, layout, paint), per `per`
 * (an open, a key).
 */
async function profiled(page: Page, label: string, body: () => Promise<void>, per = 1, raw = per > 1): Promise<void> {
  if (RAW_TRACE && raw) return rawTrace(page, label, body);
  const trace = TRACE ? await Trace.start(page) : null;
  if (PROFILE) await cpuProfiled(page, `review-${label}`, body);
  else await body();
  if (trace) console.log(`  ${label}, main thread per ${per === 1 ? 'step' : 'key'}: ${traceLine(await trace.stop(), per)}`);
}

/**
 * With BENCH_RAW_TRACE=1: the opens' and the seeks' whole timeline saved as review-<label>.trace.json (loadable in
 * DevTools' performance panel), for what the sums by kind leave out (the engine's own steps after layout).
 */
async function rawTrace(page: Page, label: string, body: () => Promise<void>): Promise<void> {
  const trace = await Trace.start(page);
  await body();
  await trace.save(path.join(repoDir, 'bench', 'results', `review-${label}.trace.json`));
}

async function ticks(page: Page): Promise<void> {
  const audio = page.locator('audio[data-recording-media]');
  await audio.waitFor({ state: 'attached', timeout: 60_000 });
  await page.waitForFunction(
    () => ((document.querySelector('audio[data-recording-media]') as HTMLAudioElement | null)?.readyState ?? 0) >= 1,
    null,
    { timeout: 60_000 },
  );
  await audio.evaluate((el: HTMLAudioElement) => {
    el.addEventListener('timeupdate', () => window.__bench?.tickEnd());
    el.currentTime = el.duration / 2;
  });
  await page.waitForTimeout(500);
  await page.getByRole('button', { name: 'Play', exact: true }).click();
  await page.waitForTimeout(TICK_SECONDS * 1000);
  await page.getByRole('button', { name: 'Pause', exact: true }).click();
  await page.waitForTimeout(300);
}

async function seeks(page: Page): Promise<void> {
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  for (let i = 0; i < SEEKS; i++) {
    await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(150);
  }
  await page.waitForTimeout(300);
}

async function run(samples: Record<Which, Samples>, round: number, program: Program) {
  const display = await Display.start();
  const service = await DemoService.start(['--quiet']);
  const halvern = new Halvern(display, service);
  halvern.extraEnv.QTWEBENGINE_CHROMIUM_FLAGS = `--disable-gpu ${QUIET}`;
  if (program.file) halvern.useProgram(program.file);
  const tag = PROGRAMS.length > 1 ? `${program.label} ` : '';
  const file = PROGRAMS.length > 1 ? `${program.label}-` : '';
  try {
    const lines: Record<Which, number> = {
      long: (await service.control<{ lines: number }>('review/seed', { minutes: LONG_MINUTES, calendarEventId: CALLS.long })).lines,
      short: (await service.control<{ lines: number }>('review/seed', { minutes: SHORT_MINUTES, calendarEventId: CALLS.short })).lines,
    };
    await halvern.start();
    const page = await signIn(halvern);
    await page.setViewportSize({ width: 1440, height: 900 });
    // Each call in turn: its transcript replayed once (the page keeps it while it stays on the meeting), then
    // its analysis opened from the summary tab `OPENS` times, then the play and the seeks.
    for (const which of round % 2 ? (['short', 'long'] as const) : (['long', 'short'] as const)) {
      const ms = await replay(page, CALLS[which], lines[which]);
      samples[which].replay.push(ms);
      console.log(`${tag}round ${round + 1} ${which}: transcript replayed in ${fmt(ms)} ms (${lines[which]} lines)`);
      for (let i = 0; i < OPENS; i++) {
        await installProbe(page);
        await profiled(page, `${file}${which}-open-${round + 1}-${i + 1}`, () => openAnalysis(page, CALLS[which]), 1, true);
        const last = i === OPENS - 1;
        if (last) {
          await profiled(page, `${file}${which}-ticks-${round + 1}`, () => ticks(page));
          await profiled(page, `${file}${which}-seeks-${round + 1}`, () => seeks(page), SEEKS);
        }
        const got = await page.evaluate(() => window.__bench!);
        samples[which].open.push(...got.open);
        samples[which].tickWork.push(...got.tickWork);
        samples[which].tickPaint.push(...got.tickPaint);
        samples[which].seek.push(...got.seek);
        samples[which].seekEvent.push(...got.seekEvent);
        console.log(
          `${tag}round ${round + 1} open ${i + 1} ${which}: open ${fmt(got.open[0])} ms` +
            (last
              ? `, tick work p50 ${fmt(quantile(got.tickWork, 0.5), 2)} p95 ${fmt(quantile(got.tickWork, 0.95), 2)} ms (n ${got.tickWork.length})` +
                `, seek p50 ${fmt(quantile(got.seek, 0.5))} p95 ${fmt(quantile(got.seek, 0.95))} ms (n ${got.seek.length})`
              : '') +
            `  load ${fmt(os.loadavg()[0], 2)}`,
        );
      }
    }
  } finally {
    await halvern.dispose();
    await service.stop();
    await display.stop();
  }
}

test("a three-hour call's review: opening the analysis, a playhead tick and a seek by keyboard", async () => {
  const load0 = os.loadavg()[0];
  const empty = (): Samples => ({ open: [], tickWork: [], tickPaint: [], seek: [], seekEvent: [], replay: [] });
  const samples = new Map(PROGRAMS.map((p) => [p.label, { long: empty(), short: empty() } as Record<Which, Samples>]));
  for (let round = 0; round < ROUNDS; round++) {
    // Each program in turn, the order alternating, so a slower stretch of the shared machine falls on both.
    const order = round % 2 ? [...PROGRAMS].reverse() : PROGRAMS;
    for (const program of order) await run(samples.get(program.label)!, round, program);
  }

  const spread = (xs: number[]) => `${fmt(Math.min(...xs))}–${fmt(Math.max(...xs))}`;
  const row = (s: Samples) => ({
    open: { p50: quantile(s.open, 0.5), p95: quantile(s.open, 0.95), n: s.open.length, spread: spread(s.open) },
    tickWork: { p50: quantile(s.tickWork, 0.5), p95: quantile(s.tickWork, 0.95), n: s.tickWork.length },
    tickPaint: { p50: quantile(s.tickPaint, 0.5), p95: quantile(s.tickPaint, 0.95), n: s.tickPaint.length },
    seek: { p50: quantile(s.seek, 0.5), p95: quantile(s.seek, 0.95), n: s.seek.length, spread: spread(s.seek) },
    seekEvent: { p50: quantile(s.seekEvent, 0.5), p95: quantile(s.seekEvent, 0.95) },
    replay: { median: median(s.replay), spread: spread(s.replay) },
  });
  const line = (label: string, r: ReturnType<typeof row>) =>
    `${label} | ${fmt(r.open.p50)} / ${fmt(r.open.p95)} ms (n ${r.open.n}, ${r.open.spread}) | ` +
    `${fmt(r.tickWork.p50, 2)} / ${fmt(r.tickWork.p95, 2)} ms (n ${r.tickWork.n}) | ` +
    `${fmt(r.tickPaint.p50)} / ${fmt(r.tickPaint.p95)} ms | ${fmt(r.seek.p50)} / ${fmt(r.seek.p95)} ms (n ${r.seek.n}, ${r.seek.spread}) | ` +
    `${fmt(r.seekEvent.p50)} / ${fmt(r.seekEvent.p95)} ms | ${fmt(r.replay.median, 0)} ms (${r.replay.spread})`;
  const ratio = (a: number, b: number) => `×${fmt(a / b, 2)}`;
  const lines = [
    '',
    `call (${ROUNDS} program starts each) | open to paint p50 / p95 | tick work p50 / p95 | tick to paint p50 / p95 | seek key to paint p50 / p95 | key to "seeking" p50 / p95 | transcript replay median (spread)`,
  ];
  const results: Record<string, { long: ReturnType<typeof row>; short: ReturnType<typeof row> }> = {};
  for (const program of PROGRAMS) {
    const s = samples.get(program.label)!;
    const long = row(s.long);
    const short = row(s.short);
    results[program.label] = { long, short };
    const tag = PROGRAMS.length > 1 ? `${program.label}: ` : '';
    lines.push(
      line(`${tag}${LONG_MINUTES} min`, long),
      line(`${tag}${SHORT_MINUTES} min`, short),
      `${tag}long ÷ short: open p50 ${ratio(long.open.p50, short.open.p50)}, tick work p95 ${ratio(long.tickWork.p95, short.tickWork.p95)}, ` +
        `seek p95 ${ratio(long.seek.p95, short.seek.p95)}, replay ${ratio(long.replay.median, short.replay.median)}`,
    );
  }
  lines.push(`aims: open < 300 ms, tick p95 < 4 ms, seek p95 < 16 ms; load ${fmt(load0, 2)} → ${fmt(os.loadavg()[0], 2)}`);
  console.log(lines.join('\n'));
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, `review-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(
    file,
    JSON.stringify({ rounds: ROUNDS, opens: OPENS, programs: PROGRAMS, results, samples: Object.fromEntries(samples) }, null, 2),
  );
  console.log(`results: ${file}`);
});
