import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from '@playwright/test';
import { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { repoDir } from '../../e2e/support/paths';
import { pssMegabytes } from '../idle/cpu';
import { bare, FLAGS, median, paintedAt, sleep, type Sample } from './common';

/**
 * Cold start and idle memory of the program against a bare two-window Qt WebEngine program that loads a small page
 * (bench/startup/bare). Every round starts each program afresh with empty data directories, alternating which goes
 * first. Start: from the spawn to the first window showing its page (ours: the sign-in screen's button; the bare
 * program: its button), painted. Memory: proportional set size of the whole process tree with both windows open,
 * a few seconds after start.
 */

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const SETTLE_MS = Number(process.env.STARTUP_SETTLE_MS ?? 5000);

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

test('cold start and idle memory against a bare two-window Qt WebEngine program', async () => {
  const display = await Display.start();
  const service = await DemoService.start();
  const samples: Record<'ours' | 'bare', Sample[]> = { ours: [], bare: [] };
  const load0 = os.loadavg()[0];
  try {
    for (let round = 0; round < ROUNDS; round++) {
      const order: Array<'ours' | 'bare'> = round % 2 ? ['bare', 'ours'] : ['ours', 'bare'];
      for (const which of order) {
        const s = which === 'ours' ? await ours(display, service) : await bare(display, SETTLE_MS);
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
