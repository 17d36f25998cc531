import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test, type Page } from '@playwright/test';
import { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { repoDir } from '../../e2e/support/paths';
import { liveCallOnScreen, MEETING } from '../support/live-call';
import { fmt, installPaintProbe, median, paintTimes, quantile, type PaintTimes } from '../support/paint';

/**
 * Tip to screen in the real program: the demo service streams tips (pending, three deltas, the turn) into the live
 * call and stamps the moment it wrote each tip's last delta; the widget and the live page, both on screen, report
 * when they painted it. The baseline is a bare page in the same engine: a second copy of the program left on its
 * sign-in screen, whose page subscribes through the same host relay to the coaching stream of a second call (in
 * the other workspace, so the program's own pages never see those tips) and writes the text into one element.
 * Rounds alternate between the program's tips and the bare page's, so the two never share a moment of the busy
 * machine.
 */

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const TIPS = Number(process.env.BENCH_TIPS ?? 70); // per round and reader: 3 × 70 = 210 tips each
const STREAM = { deltas: 3, deltaGapMs: 40, turnAfterMs: 200, gapMs: 150 };
const PATTERN = 'tipmark-\\d{4}';
const QUIET = '--disable-background-networking --disable-component-update';

type Reader = 'widget' | 'live page' | 'bare page';
interface Sample {
  reader: Reader;
  round: number;
  marker: string;
  /** ms from the service's write of the last delta: the DOM change, the next frame, that frame drawn. */
  dom: number;
  frame: number;
  painted: number;
}
interface Emitted {
  tips: Array<{ marker: string; lastDeltaAtMs: number }>;
}

/** The bare page: the relay's events written into one element, nothing else. */
async function startBarePage(page: Page, url: string, token: string) {
  await page.evaluate(
    async ([streamUrl, accessToken]) => {
      const host = window.halvernHost;
      const element = document.createElement('p');
      element.style.cssText =
        'position:fixed;left:0;top:0;right:0;margin:0;padding:8px;z-index:2147483647;background:#fff;color:#000;font:16px sans-serif';
      document.body.append(element);
      let buffer = '';
      await host.listen('sse:bench-bare:message', (payload) => {
        const message = payload as { event: string; data: string };
        if (message.event === 'coaching.pending') buffer = '';
        if (message.event !== 'coaching.delta') return;
        buffer += (JSON.parse(message.data) as { delta: string }).delta;
        element.textContent = buffer;
      });
      // Resolves when the stream ends; the page keeps reading meanwhile.
      void host.invoke('sse_connect', { streamId: 'bench-bare', url: streamUrl, token: accessToken, lastEventId: null });
    },
    [url, token] as const,
  );
}

test('tip to screen: the widget and the live page against a bare page', async () => {
  const display = await Display.start();
  const service = await DemoService.start(['--quiet']);
  const program = new Halvern(display, service);
  const bare = new Halvern(display, service);
  for (const h of [program, bare]) h.extraEnv.QTWEBENGINE_CHROMIUM_FLAGS = `--disable-gpu ${QUIET}`;
  const samples: Sample[] = [];
  const missing: Record<Reader, number> = { widget: 0, 'live page': 0, 'bare page': 0 };
  const load0 = os.loadavg()[0];
  try {
    await program.start();
    const { main, widget } = await liveCallOnScreen(program, service);
    await bare.start();
    const barePage = await bare.page('main');
    const other = await service.control<{ calendarEventId: string }>('call/start', {
      organizationId: 'org_harbor',
      paused: true,
      notify: false,
    });
    const { accessToken } = await service.control<{ accessToken: string }>('access-token', { lifetimeSeconds: 7200 });
    await startBarePage(
      barePage,
      `${service.url}/live-session/${other.calendarEventId}/stream/coaching?organizationId=org_harbor`,
      accessToken,
    );
    const readers: Record<'program' | 'bare', Array<[Reader, Page]>> = {
      program: [
        ['widget', widget!],
        ['live page', main],
      ],
      bare: [['bare page', barePage]],
    };
    const callOf = { program: MEETING, bare: other.calendarEventId };
    for (const [, page] of [...readers.program, ...readers.bare]) await installPaintProbe(page, PATTERN);

    const play = async (which: 'program' | 'bare', count: number, round: number) => {
      const emitted = await service.control<Emitted>('call/tips', { calendarEventId: callOf[which], count, ...STREAM });
      const markers = emitted.tips.map((t) => t.marker);
      for (const [reader, page] of readers[which]) {
        const times = await paintTimes(page, markers);
        for (const tip of emitted.tips) {
          const t: PaintTimes | undefined = times[tip.marker];
          if (!t) {
            if (round >= 0) missing[reader]++;
            continue;
          }
          if (round < 0) continue; // warm-up
          samples.push({
            reader,
            round,
            marker: tip.marker,
            dom: t.dom - tip.lastDeltaAtMs,
            frame: t.frame - tip.lastDeltaAtMs,
            painted: t.painted - tip.lastDeltaAtMs,
          });
        }
      }
    };
    // Warm-up: code paths, the engine's compilers, fonts; not counted.
    await play('program', 10, -1);
    await play('bare', 10, -1);
    for (let round = 0; round < ROUNDS; round++) {
      const order: Array<'program' | 'bare'> = round % 2 ? ['bare', 'program'] : ['program', 'bare'];
      for (const which of order) {
        await play(which, TIPS, round);
        const of = samples.filter((s) => s.round === round && readers[which].some(([r]) => r === s.reader));
        console.log(
          `round ${round + 1} ${which.padEnd(7)} ` +
            readers[which]
              .map(([r]) => {
                const xs = of.filter((s) => s.reader === r).map((s) => s.painted);
                return `${r}: n ${xs.length} p50 ${fmt(quantile(xs, 0.5))} p95 ${fmt(quantile(xs, 0.95))} ms`;
              })
              .join(' | ') +
            `  load ${fmt(os.loadavg()[0], 2)}`,
        );
      }
    }
  } finally {
    await program.dispose();
    await bare.dispose();
    await service.stop();
    await display.stop();
  }

  const summary: Record<string, unknown> = {};
  const lines = [
    '',
    `tips per reader: ${ROUNDS} rounds × ${TIPS}; ms from the service writing the last delta to the frame drawn`,
    'reader | n | p50 | p95 | p95 per round (min–max) | DOM change p50 | frame p50 | p95 − bare p95',
  ];
  const bareP95 = quantile(
    samples.filter((s) => s.reader === 'bare page').map((s) => s.painted),
    0.95,
  );
  for (const reader of ['widget', 'live page', 'bare page'] as Reader[]) {
    const of = samples.filter((s) => s.reader === reader);
    const painted = of.map((s) => s.painted);
    const perRound = Array.from({ length: ROUNDS }, (_, r) =>
      quantile(
        of.filter((s) => s.round === r).map((s) => s.painted),
        0.95,
      ),
    );
    const row = {
      n: of.length,
      missing: missing[reader],
      p50: quantile(painted, 0.5),
      p95: quantile(painted, 0.95),
      p95PerRound: perRound,
      domP50: median(of.map((s) => s.dom)),
      frameP50: median(of.map((s) => s.frame)),
    };
    summary[reader] = row;
    lines.push(
      `${reader} | ${row.n}${row.missing ? ` (${row.missing} missing)` : ''} | ${fmt(row.p50)} | ${fmt(row.p95)} | ` +
        `${fmt(Math.min(...perRound))}–${fmt(Math.max(...perRound))} | ${fmt(row.domP50)} | ${fmt(row.frameP50)} | ` +
        `${reader === 'bare page' ? '—' : `${fmt(row.p95 - bareP95)}`}`,
    );
  }
  lines.push(`aim: p95 < 50 ms and within 10 ms of the bare page; load ${fmt(load0, 2)} → ${fmt(os.loadavg()[0], 2)}`);
  console.log(lines.join('\n'));
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, `tips-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(file, JSON.stringify({ rounds: ROUNDS, tips: TIPS, stream: STREAM, summary, samples }, null, 2));
  console.log(`results: ${file}`);
});
