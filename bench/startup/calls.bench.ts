import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test, type Page } from '@playwright/test';
import { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { repoDir } from '../../e2e/support/paths';
import { signIn } from '../../e2e/support/sign-in';
import { pssByProcess } from '../idle/cpu';

/**
 * Memory after calls: the program signed in and idle on the meetings list, then after each of several scripted
 * calls followed on the live page at high speed (the call ends, the user goes back to the list). The baseline is the
 * program's own signed-in idle figure before the first call; the aim is to come back within 10 % of it.
 */

const CALLS = Number(process.env.BENCH_CALLS ?? 3);
const SPEED = Number(process.env.BENCH_CALL_SPEED ?? 10);
const CALL_SECONDS = Number(process.env.BENCH_CALL_SECONDS ?? 40);
const SETTLE_MS = Number(process.env.STARTUP_SETTLE_MS ?? 10_000);
const FLAGS = '--disable-gpu --disable-background-networking --disable-component-update';

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

interface Heap {
  /** The main page's script heap as left, MB. */
  left: number;
  /** The same after a full collection: what the page still holds as data. */
  kept: number;
}

// The main page's script heap with each figure (BENCH_HEAP=1). Off by default: its full collection would leave
// less garbage for the next figure than a user's program has.
const HEAP = process.env.BENCH_HEAP === '1';
// With BENCH_HEAP=1, BENCH_HEAP_SNAPSHOT=1 also saves the collected heap at each figure to bench/results, for
// `node bench/support/heap-diff.mjs A B` to say what a call left behind.
const SNAPSHOT = process.env.BENCH_HEAP_SNAPSHOT === '1';
// BENCH_PRESSURE=1 tells the engine that memory is short before each figure, as a system low on memory would tell
// it; it then drops its caches, collects every page's heap and hands freed memory back, so that each figure is what
// the program holds rather than what the engine keeps while memory is plentiful.
const PRESSURE = process.env.BENCH_PRESSURE === '1';

async function heapOf(page: Page, label: string): Promise<Heap> {
  if (!HEAP) return { left: Number.NaN, kept: Number.NaN };
  const cdp = await page.context().newCDPSession(page);
  const used = async () => ((await cdp.send('Runtime.getHeapUsage')) as { usedSize: number }).usedSize / 1e6;
  const left = await used();
  await cdp.send('HeapProfiler.collectGarbage');
  const kept = await used();
  if (SNAPSHOT) {
    const out = path.join(repoDir, 'bench', 'results');
    fs.mkdirSync(out, { recursive: true });
    const file = path.join(out, `calls-heap-${label.replace(/[^a-z0-9]+/gi, '-')}.heapsnapshot`);
    const chunks: string[] = [];
    cdp.on('HeapProfiler.addHeapSnapshotChunk', (e) => chunks.push(e.chunk));
    await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
    fs.writeFileSync(file, chunks.join(''));
  }
  await cdp.detach();
  return { left, kept };
}

async function toMeetings(page: Page) {
  await page.getByRole('link', { name: 'Meetings' }).first().click();
  await page.waitForURL(/\/sessions$/);
}

test('memory after calls, against the signed-in idle figure', async () => {
  test.setTimeout(1_800_000);
  const display = await Display.start();
  const service = await DemoService.start();
  const halvern = new Halvern(display, service);
  halvern.extraEnv.QTWEBENGINE_CHROMIUM_FLAGS = FLAGS;
  const rows: Array<{ when: string; pssMb: number; privateMb: number; byKind: Record<string, number>; heap: Heap }> = [];
  const load0 = os.loadavg()[0];
  try {
    await halvern.start();
    const main = await signIn(halvern);
    await sleep(SETTLE_MS);
    const pid = halvern.process!.child.pid!;
    const measure = async (when: string) => {
      if (PRESSURE) {
        const cdp = await main.context().newCDPSession(main);
        await cdp.send('Memory.simulatePressureNotification', { level: 'critical' });
        await cdp.detach();
        await sleep(3000);
      }
      const processes = pssByProcess(pid);
      const byKind: Record<string, number> = {};
      for (const p of processes) byKind[p.kind] = (byKind[p.kind] ?? 0) + p.mb;
      const pssMb = processes.reduce((sum, p) => sum + p.mb, 0);
      const privateMb = processes.reduce((sum, p) => sum + p.privateMb, 0);
      // Each process with its PSS: a process that came or went shows here rather than as a growth.
      console.log(`${when}: ${processes.map((p) => `${p.pid} ${p.kind}/${p.name} ${p.mb.toFixed(1)} (private ${p.privateMb.toFixed(1)})`).join(', ')}`);
      rows.push({ when, pssMb, privateMb, byKind, heap: await heapOf(main, when) });
    };
    await measure('signed in, idle');
    for (let call = 1; call <= CALLS; call++) {
      // A new meeting each time: a meeting that has taken place cannot be called again.
      const started = await service.control<{ calendarEventId?: string }>('call/start', { speed: SPEED });
      // The frame finds the call on its next poll of the active session (the last call's badge has gone by then).
      const badge = main.locator('button:has(.halvern-live-dot)').first();
      await badge.waitFor({ timeout: 60_000 });
      await badge.click();
      await main.waitForURL(/\/live\//);
      await sleep(CALL_SECONDS * 1000);
      await service.control('call/end', { calendarEventId: started.calendarEventId }).catch(() => undefined);
      await sleep(3000);
      await toMeetings(main);
      await sleep(SETTLE_MS);
      await measure(`after call ${call}`);
      console.log(`${rows.at(-1)!.when}: ${rows.at(-1)!.pssMb.toFixed(0)} MB  load ${os.loadavg()[0].toFixed(2)}`);
    }
  } finally {
    await halvern.dispose();
    await service.stop();
    await display.stop();
  }
  const base = rows[0].pssMb;
  const privateBase = rows[0].privateMb;
  const kinds = Object.keys(rows[0].byKind).sort();
  const mb = (n: number | undefined) => (n ?? 0).toFixed(1);
  console.log(
    [
      '',
      `moment | PSS | ratio to signed-in idle | private (USS) | ratio | PSS by kind: ${kinds.join(' | ')} | main page heap / after a collection`,
      ...rows.map(
        (r) =>
          `${r.when} | ${r.pssMb.toFixed(0)} MB | ×${(r.pssMb / base).toFixed(2)} | ${r.privateMb.toFixed(0)} MB | ×${(r.privateMb / privateBase).toFixed(2)} | ${kinds.map((k) => mb(r.byKind[k])).join(' | ')} | ${mb(r.heap.left)} / ${mb(r.heap.kept)} MB`,
      ),
      `load average ${load0.toFixed(2)} → ${os.loadavg()[0].toFixed(2)}`,
    ].join('\n'),
  );
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, `calls-${new Date().toISOString().replace(/[:.]/g, '-')}.json`), JSON.stringify({ rows }, null, 2));
});
