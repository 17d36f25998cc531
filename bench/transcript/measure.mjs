// Drives the built benchmark page in headless Chromium and prints p50/p95 per list and size, and the ratios.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
// Playwright comes from the end-to-end packages.
const { chromium } = createRequire(path.join(here, '..', '..', 'e2e', 'package.json'))('playwright-core');
const dist = path.join(here, 'dist');
const appends = Number(process.env.BENCH_APPENDS ?? 500);
const sizes = (process.env.BENCH_LINES ?? '500,5000').split(',').map(Number);

const server = http.createServer((req, res) => {
  const file = path.join(dist, decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/$/, '/index.html'));
  if (!file.startsWith(dist) || !fs.existsSync(file)) {
    res.writeHead(404).end();
    return;
  }
  const type = file.endsWith('.js') ? 'text/javascript' : file.endsWith('.css') ? 'text/css' : 'text/html';
  res.writeHead(200, { 'content-type': type }).end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: process.env.BENCH_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
await page.goto(url);
await page.waitForFunction(() => document.title === 'ready');

const pct = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
};
const rows = [];
for (const lines of sizes) {
  for (const kind of ['virtual', 'plain']) {
    const times = await page.evaluate(([k, l, a]) => window.bench(k, l, a), [kind, lines, appends]);
    rows.push({ kind, lines, p50: pct(times, 50), p95: pct(times, 95) });
  }
}
await browser.close();
server.close();

const f = (ms) => ms.toFixed(2).padStart(8);
console.log(`Transcript append, event to end of layout, ${appends} appends (ms)`);
console.log('lines   list        p50       p95');
for (const r of rows) console.log(`${String(r.lines).padEnd(7)} ${r.kind.padEnd(8)} ${f(r.p50)} ${f(r.p95)}`);
for (const lines of sizes) {
  const v = rows.find((r) => r.kind === 'virtual' && r.lines === lines);
  const p = rows.find((r) => r.kind === 'plain' && r.lines === lines);
  console.log(`${lines} lines: virtual ÷ plain  p50 ${(v.p50 / p.p50).toFixed(2)}  p95 ${(v.p95 / p.p95).toFixed(2)}`);
}
if (sizes.length > 1) {
  const v = rows.filter((r) => r.kind === 'virtual');
  console.log(`virtual, ${sizes.at(-1)} ÷ ${sizes[0]} lines: p50 ${(v.at(-1).p50 / v[0].p50).toFixed(2)}  p95 ${(v.at(-1).p95 / v[0].p95).toFixed(2)}`);
}
const out = path.join(here, '..', 'results');
fs.mkdirSync(out, { recursive: true });
fs.writeFileSync(path.join(out, `transcript-${Date.now()}.json`), JSON.stringify(rows, null, 1));
