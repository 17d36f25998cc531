import fs from 'node:fs';
import path from 'node:path';
import { test } from '@playwright/test';
import type { DemoService } from '../../e2e/support/demo-service';
import { Display } from '../../e2e/support/display';
import { Halvern } from '../../e2e/support/halvern';
import { repoDir } from '../../e2e/support/paths';
import { SseSource } from './sse-source';

/**
 * Relay throughput and latency, measured in the real program's main page: the same events from the same server,
 * read once through the host relay (sse_connect, "sse:<id>:message") and once by the engine's own EventSource,
 * alternating, in one run. Latency is from the server's write to the page's handler (both stamp the wall clock
 * with sub-millisecond precision on the same machine; a constant offset cancels out in the difference).
 */

type Mode = 'relay' | 'eventsource';

interface Scenario {
  name: string;
  streams: number;
  kind: 'latency' | 'throughput';
  perStream: number;
  interval: number; // ms between events of one stream; 0 = as fast as possible
  samePort?: boolean; // every stream to one origin (only the relay can hold more than six of those)
  modes: Mode[];
}

interface ReadResult {
  received: number;
  expected: number;
  errors: string[];
  p50: number;
  p95: number;
  p99: number;
  max: number;
  eventsPerSecond: number;
  seconds: number;
}

const PAD = 200; // about the size of a transcript chunk
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);

const scenarios: Scenario[] = [
  { name: '1 stream, latency', streams: 1, kind: 'latency', perStream: 400, interval: 10, modes: ['eventsource', 'relay'] },
  { name: '50 streams, latency', streams: 50, kind: 'latency', perStream: 150, interval: 20, modes: ['eventsource', 'relay'] },
  { name: '1 stream, throughput', streams: 1, kind: 'throughput', perStream: 20000, interval: 0, modes: ['eventsource', 'relay'] },
  { name: '50 streams, throughput', streams: 50, kind: 'throughput', perStream: 1000, interval: 0, modes: ['eventsource', 'relay'] },
  { name: '50 streams to one origin, latency (relay only)', streams: 50, kind: 'latency', perStream: 150, interval: 20, samePort: true, modes: ['relay'] },
];

/** Runs in the page: reads every URL to its end and answers the statistics. */
async function readInPage(args: { mode: Mode; urls: string[]; perStream: number; timeoutMs: number; run: string }) {
  const { mode, urls, perStream, timeoutMs, run } = args;
  const now = () => performance.timeOrigin + performance.now();
  const latencies: number[] = [];
  const errors: string[] = [];
  let firstSent = Infinity;
  let lastReceived = 0;
  const got = urls.map(() => 0);
  const onData = (data: string) => {
    const t = now();
    const d = JSON.parse(data) as { t: number };
    latencies.push(t - d.t);
    if (d.t < firstSent) firstSent = d.t;
    lastReceived = t;
  };
  const deadline = new Promise<void>((resolve) => setTimeout(resolve, timeoutMs));

  if (mode === 'eventsource') {
    const sources: EventSource[] = [];
    const all = urls.map(
      (url, i) =>
        new Promise<void>((resolve) => {
          const es = new EventSource(url);
          sources.push(es);
          es.onmessage = (e) => {
            onData(e.data);
            if (++got[i] === perStream) {
              es.close(); // before the server's close, or the engine would reconnect
              resolve();
            }
          };
          es.onerror = () => errors.push(`stream ${i}: EventSource error (readyState ${es.readyState})`);
        }),
    );
    await Promise.race([Promise.all(all), deadline]);
    sources.forEach((es) => es.close());
  } else {
    const host = window.halvernHost!;
    const ids = urls.map((_, i) => `bench-${run}-${i}`);
    const unlisten = await Promise.all(
      ids.flatMap((id, i) => [
        host.listen(`sse:${id}:message` as never, (p: unknown) => {
          onData((p as { data: string }).data);
          got[i]++;
        }),
        host.listen(`sse:${id}:error` as never, (p: unknown) => errors.push(`stream ${i}: ${String(p)}`)),
      ]),
    );
    const connected = ids.map((id, i) =>
      host.invoke('sse_connect' as never, { streamId: id, url: urls[i], token: 'bench', lastEventId: null } as never),
    );
    await Promise.race([Promise.all(connected), deadline]);
    await Promise.all(ids.map((id) => host.invoke('sse_disconnect' as never, { streamId: id } as never)));
    unlisten.forEach((u) => u());
  }

  const sorted = latencies.slice().sort((a, b) => a - b);
  const at = (q: number) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN);
  const seconds = (lastReceived - firstSent) / 1000;
  return {
    received: latencies.length,
    expected: urls.length * perStream,
    errors: errors.slice(0, 5),
    p50: at(0.5),
    p95: at(0.95),
    p99: at(0.99),
    max: sorted[sorted.length - 1] ?? NaN,
    eventsPerSecond: latencies.length / seconds,
    seconds,
  };
}

const median = (xs: number[]) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (x: number, digits = 2) => (Number.isFinite(x) ? x.toFixed(digits) : String(x));

test('relay against the engine EventSource', async () => {
  const display = await Display.start();
  const source = await SseSource.start(50);
  // The program's API base URL points at the source server: the page comes up on its sign-in screen, which is all
  // the benchmark needs of it.
  const halvern = new Halvern(display, { url: `http://127.0.0.1:${source.ports[0]}` } as DemoService);
  halvern.withKeyring = false;
  // The source's other ports are further loopback origins the page and the relay may reach in a development build.
  halvern.extraEnv.HALVERN_EXTRA_LOOPBACK_ORIGINS = source.ports.map((p) => `http://127.0.0.1:${p}`).join(',');
  const results: Record<string, Record<Mode, ReadResult[]>> = {};
  try {
    await halvern.start();
    const page = await halvern.page('main');
    await page.waitForFunction(() => window.halvernHost !== undefined, undefined, { timeout: 30_000 });

    let run = 0;
    for (const scenario of scenarios) {
      results[scenario.name] = { relay: [], eventsource: [] };
      const urls = Array.from({ length: scenario.streams }, (_, i) =>
        source.url(i, { count: scenario.perStream, interval: scenario.interval, pad: PAD }, scenario.samePort),
      );
      // Warm-up: connections, code paths and the engine's JIT, not measured.
      for (const mode of scenario.modes)
        await page.evaluate(readInPage, { mode, urls: urls.slice(0, 2), perStream: 20, timeoutMs: 20_000, run: `w${run++}` });
      for (let round = 0; round < ROUNDS; round++) {
        // Alternate the order so drift over the run does not favour one reader.
        const modes = round % 2 ? scenario.modes.slice().reverse() : scenario.modes;
        for (const mode of modes) {
          const r = await page.evaluate(readInPage, {
            mode,
            urls,
            perStream: scenario.perStream,
            timeoutMs: 120_000,
            run: `r${run++}`,
          });
          results[scenario.name][mode].push(r);
          console.log(
            `${scenario.name.padEnd(48)} ${mode.padEnd(12)} ${String(r.received).padStart(6)}/${r.expected}` +
              `  p50 ${fmt(r.p50)} ms  p95 ${fmt(r.p95)} ms  p99 ${fmt(r.p99)} ms  ${fmt(r.eventsPerSecond, 0)} ev/s` +
              (r.errors.length ? `  errors: ${r.errors.join('; ')}` : ''),
          );
        }
      }
    }
  } finally {
    await halvern.dispose();
    await source.stop();
    await display.stop();
  }

  // Summary: medians over the rounds, relay against EventSource.
  const lines: string[] = ['', 'scenario | relay | EventSource | ratio (relay / EventSource)'];
  const summary: Record<string, unknown> = {};
  for (const scenario of scenarios) {
    const r = results[scenario.name];
    const relay = r.relay;
    const es = r.eventsource;
    const complete = (xs: ReadResult[]) => xs.every((x) => x.received === x.expected);
    if (scenario.kind === 'latency') {
      const relayP50 = median(relay.map((x) => x.p50));
      const relayP95 = median(relay.map((x) => x.p95));
      if (es.length) {
        const esP50 = median(es.map((x) => x.p50));
        const esP95 = median(es.map((x) => x.p95));
        lines.push(
          `${scenario.name} | p50 ${fmt(relayP50)} ms, p95 ${fmt(relayP95)} ms | p50 ${fmt(esP50)} ms, p95 ${fmt(esP95)} ms` +
            ` | p50 ×${fmt(relayP50 / esP50)} (adds ${fmt(relayP50 - esP50)} ms), p95 ×${fmt(relayP95 / esP95)}`,
        );
        summary[scenario.name] = { relayP50, relayP95, esP50, esP95, addedMedianMs: relayP50 - esP50, complete: complete(relay) && complete(es) };
      } else {
        lines.push(`${scenario.name} | p50 ${fmt(relayP50)} ms, p95 ${fmt(relayP95)} ms | — | —`);
        summary[scenario.name] = { relayP50, relayP95, complete: complete(relay) };
      }
    } else {
      const relayRate = median(relay.map((x) => x.eventsPerSecond));
      const esRate = median(es.map((x) => x.eventsPerSecond));
      lines.push(`${scenario.name} | ${fmt(relayRate, 0)} ev/s | ${fmt(esRate, 0)} ev/s | ×${fmt(relayRate / esRate)}`);
      summary[scenario.name] = { relayRate, esRate, ratio: relayRate / esRate, complete: complete(relay) && complete(es) };
    }
  }
  console.log(lines.join('\n'));

  const out = path.join(repoDir, 'bench', 'results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, `relay-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
  fs.writeFileSync(file, JSON.stringify({ rounds: ROUNDS, pad: PAD, summary, results }, null, 2));
  console.log(`results: ${file}`);
});
