import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test, type Page } from '@playwright/test';
import { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { repoDir } from '../../e2e/support/paths';
import { signIn } from '../../e2e/support/sign-in';
import { pssMegabytes } from '../idle/cpu';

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
  const rows: Array<{ when: string; pssMb: number }> = [];
  const load0 = os.loadavg()[0];
  try {
    await halvern.start();
    const main = await signIn(halvern);
    await sleep(SETTLE_MS);
    const pid = halvern.process!.child.pid!;
    rows.push({ when: 'signed in, idle', pssMb: pssMegabytes(pid) });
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
      rows.push({ when: `after call ${call}`, pssMb: pssMegabytes(pid) });
      console.log(`${rows.at(-1)!.when}: ${rows.at(-1)!.pssMb.toFixed(0)} MB  load ${os.loadavg()[0].toFixed(2)}`);
    }
  } finally {
    await halvern.dispose();
    await service.stop();
    await display.stop();
  }
  const base = rows[0].pssMb;
  console.log(['', 'moment | PSS | ratio to signed-in idle', ...rows.map((r) => `${r.when} | ${r.pssMb.toFixed(0)} MB | ×${(r.pssMb / base).toFixed(2)}`), `load average ${load0.toFixed(2)} → ${os.loadavg()[0].toFixed(2)}`].join('\n'));
  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, `calls-${new Date().toISOString().replace(/[:.]/g, '-')}.json`), JSON.stringify({ rows }, null, 2));
});
