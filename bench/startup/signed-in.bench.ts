import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from '@playwright/test';
import { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { buildDir, repoDir } from '../../e2e/support/paths';
import { signIn } from '../../e2e/support/sign-in';
import { type Program, programsFromEnv } from '../support/programs';
import { bare, FLAGS, median, paintedAt } from './common';

/**
 * Where users start: the program signed in, from the spawn to the meetings list's rows painted, and from a spawn with
 * a deep link to a live call (`halvern://live/<id>`) to the live page's first transcript line painted. Each against
 * the bare two-window program's first paint in the same round, alternating which goes first. The program signs in
 * once; every later start finds the stored session, as a returning user's does. The call is held after a few lines
 * (the demo service's paused call), so every round opens the same live call with the same history.
 */

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
// With BENCH_PROGRAMS (see bench/support/programs.ts), each round starts every program both ways, taking turns
// with the bare program, and each program's figures are against the same bare starts.
const PROGRAMS = programsFromEnv();
type Way = 'list' | 'live';
interface Start {
  program: Program | null; // null: the bare program
  way: Way | null;
}

const spread = (xs: number[]) => {
  const s = xs.slice().sort((a, b) => a - b);
  return `${s[0].toFixed(0)}–${s[s.length - 1].toFixed(0)}`;
};

async function timedStart(halvern: Halvern, args: string[], selector: string): Promise<number> {
  const spawned = Date.now();
  await halvern.start(args);
  const main = await halvern.page('main', 60_000);
  const painted = await paintedAt(main, selector);
  await halvern.stop();
  return painted - spawned;
}

test('signed-in start to the meetings list and to a live call from a deep link, against the bare program', async () => {
  test.setTimeout(Math.max(600_000, ROUNDS * PROGRAMS.length * 120_000));
  const display = await Display.start();
  const service = await DemoService.start();
  const halvern = new Halvern(display, service);
  halvern.extraEnv.QTWEBENGINE_CHROMIUM_FLAGS = FLAGS;
  if (process.env.HALVERN_RENDERING) halvern.extraEnv.HALVERN_RENDERING = process.env.HALVERN_RENDERING;
  const key = (start: Start) => (start.program ? `${start.program.label} ${start.way}` : 'bare');
  const samples: Record<string, number[]> = {};
  const load0 = os.loadavg()[0];
  try {
    // Every program finds the same stored session: the first one signs in for all.
    const fileOf = (program: Program) => program.file ?? path.join(buildDir(), 'halvern');
    halvern.useProgram(fileOf(PROGRAMS[0]));
    await halvern.start();
    await signIn(halvern);
    await halvern.stop();
    const call = await service.control<{ calendarEventId: string }>('call/start', { paused: true });
    await service.control('call/advance', { chunks: 5 });
    const link = `halvern://live/${call.calendarEventId}`;
    const order: Start[] = [
      ...PROGRAMS.flatMap((program) => (['list', 'live'] as Way[]).map((way) => ({ program, way }))),
      { program: null, way: null },
    ];
    for (let round = 0; round < ROUNDS; round++) {
      for (let i = 0; i < order.length; i++) {
        const start = order[(i + round) % order.length];
        let ms: number;
        if (!start.program) {
          ms = (await bare(display, 0)).startMs;
        } else {
          halvern.useProgram(fileOf(start.program));
          ms =
            start.way === 'list'
              ? await timedStart(halvern, [], 'table tbody tr td')
              : await timedStart(halvern, [link], '[data-chunk-seq]');
        }
        (samples[key(start)] ??= []).push(ms);
        console.log(`${key(start).padEnd(16)} ${ms.toFixed(0).padStart(5)} ms  load ${os.loadavg()[0].toFixed(2)}`);
      }
    }
    await service.control('call/end', { calendarEventId: call.calendarEventId }).catch(() => undefined);
  } finally {
    await halvern.dispose();
    await service.stop();
    await display.stop();
  }
  const bareMs = median(samples.bare);
  const row = (label: string, start: Start) => {
    const xs = samples[key(start)];
    return `${label} | ${median(xs).toFixed(0)} ms (${spread(xs)}) | ${bareMs.toFixed(0)} ms (${spread(samples.bare)}) | ×${(median(xs) / bareMs).toFixed(2)}`;
  };
  const tag = (program: Program) => (PROGRAMS.length > 1 ? `${program.label}: ` : '');
  console.log(
    [
      '',
      `measure (median of ${ROUNDS}, range) | ours | bare program's first paint | ratio (aim ×1.3)`,
      ...PROGRAMS.flatMap((program) => [
        row(`${tag(program)}signed in: spawn to the meetings list rows painted`, { program, way: 'list' }),
        row(`${tag(program)}deep link: spawn to the live page first transcript line painted`, { program, way: 'live' }),
      ]),
      `load average ${load0.toFixed(2)} → ${os.loadavg()[0].toFixed(2)}`,
    ].join('\n'),
  );
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, `signed-in-start-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(file, JSON.stringify({ rounds: ROUNDS, programs: PROGRAMS, samples, load: [load0, os.loadavg()[0]] }, null, 2));
  console.log(`results: ${file}`);
});
