// What each window parses at start, in KB gzipped: the entry script and everything it imports statically, the
// stylesheets, and the code of the screens the window shows first (loaded on their first visit), each with its own
// static imports. Usage: node bench/bundle/sizes.mjs [--files] [dist dir, default build/ui-dist] [another dist to compare]
// (--files lists what each window's figure is made of)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const here = path.dirname(new URL(import.meta.url).pathname);
const listFiles = process.argv.includes('--files');
const dists = process.argv.slice(2).filter((a) => a !== '--files');
if (dists.length === 0) dists.push(path.join(here, '..', '..', 'build', 'ui-dist'));

// The first screens of each window, by the file their code comes from (chunk names follow the module's file name).
const WINDOWS = {
  'main, signed out': ['sign-in-screen'],
  'main, signed in (meetings list)': ['app-layout', 'meetings-screen'],
  'main, live page': ['app-layout', 'live-screen'],
  widget: ['widget-screen'],
};

function measure(dist) {
  const assets = path.join(dist, 'assets');
  const files = fs.readdirSync(assets);
  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(assets, f)), { level: 9 }).length;
  const html = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
  const fromHtml = [...html.matchAll(/\/assets\/([^"']+\.(?:js|css))/g)].map((m) => m[1]);
  const staticImports = (file) => {
    const code = fs.readFileSync(path.join(assets, file), 'utf8');
    // Static imports only: `import(` (a lazy screen) is left for its first visit.
    return [...code.matchAll(/(?:import|from)\s*["']\.\/([^"']+\.js)["']/g)].map((m) => m[1]);
  };
  const closure = (roots) => {
    const seen = new Set();
    const queue = [...roots];
    while (queue.length) {
      const f = queue.shift();
      if (seen.has(f)) continue;
      seen.add(f);
      if (f.endsWith('.js')) queue.push(...staticImports(f));
    }
    return seen;
  };
  const out = { 'whole bundle (js + css)': files.filter((f) => /\.(js|css)$/.test(f)).reduce((a, f) => a + gz(f), 0) };
  for (const [name, screens] of Object.entries(WINDOWS)) {
    const roots = [...fromHtml];
    for (const screen of screens) {
      const chunk = files.find((f) => f.startsWith(`${screen}-`) && f.endsWith('.js'));
      if (chunk) roots.push(chunk);
      // A screen's stylesheet loads with it.
      const css = files.find((f) => f.startsWith(`${screen}-`) && f.endsWith('.css'));
      if (css) roots.push(css);
    }
    const all = closure(roots);
    for (const f of [...all]) {
      const css = files.find((c) => c.endsWith('.css') && c.replace(/-[^-]+\.css$/, '') === f.replace(/-[^-]+\.js$/, ''));
      if (css) all.add(css);
    }
    out[name] = [...all].reduce((a, f) => a + gz(f), 0);
    if (listFiles) {
      const rows = [...all].map((f) => [gz(f), f]).sort((a, b) => b[0] - a[0]);
      console.log(`${name}:\n${rows.map(([b, f]) => `  ${(b / 1024).toFixed(1).padStart(6)} ${f}`).join('\n')}`);
    }
  }
  const fonts = files.filter((f) => /\.(woff2?|ttf)$/.test(f));
  out['font files embedded (raw)'] = fonts.reduce((a, f) => a + fs.statSync(path.join(assets, f)).size, 0);
  return out;
}

const results = dists.map(measure);
const kb = (b) => (b / 1024).toFixed(1);
console.log(['measure', ...dists.map((d) => path.basename(path.resolve(d)))].join(' | '));
for (const key of Object.keys(results[0])) {
  const cells = results.map((r) => kb(r[key] ?? 0));
  const ratio = results.length === 2 && results[0][key] ? ` | ×${(results[1][key] / results[0][key]).toFixed(2)}` : '';
  console.log(`${key} | ${cells.join(' | ')} KB${ratio}`);
}
