// What each window parses at start, in KB gzipped: the entry script and everything it imports statically, the
// stylesheets, and the code of the screens the window shows first (loaded on their first visit), each with its own
// static imports. Usage (see README.md):
//   node bench/bundle/sizes.mjs [--files] [--why] [dist dir, default build/ui-dist] [another dist to compare]
//   node bench/bundle/sizes.mjs --build DIR      build ui/ into DIR with its module map, then report it with --why
//   --parts=N: how many of a package's largest parts --why names (6; 0 names all)
// --files lists what each window's figure is made of, by file; --why by package and source folder.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const here = path.dirname(new URL(import.meta.url).pathname);
const uiDir = path.join(here, '..', '..', 'ui');
// Where a build made for --why keeps which module went into which chunk; the program's own build never writes it.
const MODULE_MAP = 'bundle-modules.json';

const args = process.argv.slice(2);
const listFiles = args.includes('--files');
let why = args.includes('--why');
const buildAt = args.indexOf('--build');
// How many of a package's largest parts --why names (--parts=N; 0 for all of them).
const partsArg = args.find((a) => a.startsWith('--parts='));
const partsShown = partsArg ? Number(partsArg.slice('--parts='.length)) || Infinity : 6;
const dists = args.filter((a, i) => !a.startsWith('--') && !(buildAt >= 0 && i === buildAt + 1));

// The first screens of each window, by the file their code comes from (chunk names follow the module's file name),
// and the English words that load with a screen ("words-<screen>-en").
const WINDOWS = {
  'main, signed out': ['sign-in-screen'],
  'main, signed in (meetings list)': ['app-layout', 'meetings-screen', 'words-history-en'],
  'main, live page': ['app-layout', 'live-screen'],
  widget: ['widget-screen', 'words-widget-en'],
};

const gzBytes = (data) => zlib.gzipSync(data, { level: 9 }).length;

/**
 * Builds ui/ as the program does, plus a map of what each chunk holds: every module with the gzipped size of its
 * own code, so a chunk's size can be shared out among the modules in it.
 */
async function buildWithModuleMap(outDir) {
  const vite = await import(pathToFileURL(createRequire(path.join(uiDir, 'package.json')).resolve('vite')).href);
  const moduleMap = {
    name: 'halvern-bundle-module-map',
    apply: 'build',
    generateBundle(_options, bundle) {
      const chunks = {};
      for (const file of Object.values(bundle)) {
        if (file.type !== 'chunk') continue;
        const modules = {};
        for (const [id, info] of Object.entries(file.modules)) {
          if (info.renderedLength > 0) modules[id] = info.code ? gzBytes(info.code) : info.renderedLength;
        }
        chunks[file.fileName] = { modules, css: [...(file.viteMetadata?.importedCss ?? [])] };
      }
      this.emitFile({ type: 'asset', fileName: MODULE_MAP, source: JSON.stringify({ root: uiDir, chunks }) });
    },
  };
  await vite.build({
    root: uiDir,
    configFile: path.join(uiDir, 'vite.config.ts'),
    logLevel: 'warn',
    plugins: [moduleMap],
    build: { outDir: path.resolve(outDir), emptyOutDir: true },
  });
}

/** The package (or for our own code, the source folder) a module belongs to, and the part of it named in a row. */
function groupOf(id, root) {
  const clean = id.replace(/^\0/, '').replace(/\?.*$/, '');
  const nm = clean.lastIndexOf('/node_modules/');
  if (nm >= 0) {
    const rest = clean.slice(nm + '/node_modules/'.length).split('/');
    const pkg = rest[0].startsWith('@') ? `${rest[0]}/${rest[1]}` : rest[0];
    const inner = rest.slice(rest[0].startsWith('@') ? 2 : 1);
    // The toolkit's components and the icon set are named by component; other packages by file.
    const component = inner.indexOf('components');
    if (component >= 0 && inner.length > component + 1) return [pkg, inner[component + 1]];
    if (pkg === '@tabler/icons-react' && inner.at(-2) === 'icons') return [pkg, inner.at(-1).replace(/\.m?js$/, '')];
    return [pkg, inner.at(-1)];
  }
  if (clean.startsWith(root)) {
    const rel = path.relative(root, clean).split(path.sep);
    if (rel[0] === 'src' && rel.length > 2) return [`src/${rel[1]}`, rel.slice(2).join('/')];
    return [rel.slice(0, -1).join('/') || '.', rel.at(-1)];
  }
  return ['(bundler runtime)', clean];
}

function measure(dist) {
  const assets = path.join(dist, 'assets');
  const files = fs.readdirSync(assets);
  const gz = (f) => gzBytes(fs.readFileSync(path.join(assets, f)));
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
  const windows = {};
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
    // A chunk's stylesheet is named after it; the name ends in an 8-character hash that may itself hold a dash.
    const stem = (f) => f.replace(/-[\w-]{8}\.(?:js|css)$/, '');
    for (const f of [...all]) {
      const css = files.find((c) => c.endsWith('.css') && stem(c) === stem(f));
      if (css) all.add(css);
    }
    out[name] = [...all].reduce((a, f) => a + gz(f), 0);
    windows[name] = all;
    if (listFiles) {
      const rows = [...all].map((f) => [gz(f), f]).sort((a, b) => b[0] - a[0]);
      console.log(`${name}:\n${rows.map(([b, f]) => `  ${(b / 1024).toFixed(1).padStart(6)} ${f}`).join('\n')}`);
    }
  }
  const fonts = files.filter((f) => /\.(woff2?|ttf)$/.test(f));
  out['font files embedded (raw)'] = fonts.reduce((a, f) => a + fs.statSync(path.join(assets, f)).size, 0);
  return { sizes: out, windows, dist, gz };
}

/**
 * Shares each start-up file's gzipped size out among what it holds: a script among its modules (in proportion to
 * each module's own gzipped code, so the sums are exactly the window's figure), a stylesheet to "(stylesheets)".
 * Returns, per window, group → { bytes, parts: part → bytes }.
 */
function breakdown({ windows, dist, gz }) {
  const mapFile = path.join(dist, MODULE_MAP);
  if (!fs.existsSync(mapFile)) {
    console.error(`${dist} has no ${MODULE_MAP}: make such a build with \`node bench/bundle/sizes.mjs --build DIR\``);
    process.exit(1);
  }
  const { root, chunks } = JSON.parse(fs.readFileSync(mapFile, 'utf8'));
  const result = {};
  for (const [name, files] of Object.entries(windows)) {
    const groups = new Map();
    const add = (group, part, bytes) => {
      const g = groups.get(group) ?? { bytes: 0, parts: new Map() };
      g.bytes += bytes;
      g.parts.set(part, (g.parts.get(part) ?? 0) + bytes);
      groups.set(group, g);
    };
    for (const file of files) {
      const size = gz(file);
      const chunk = chunks[`assets/${file}`];
      if (file.endsWith('.css') || !chunk) {
        add('(stylesheets)', file.replace(/-[\w-]{8}\.css$/, '.css'), size);
        continue;
      }
      const weights = Object.entries(chunk.modules);
      const total = weights.reduce((a, [, w]) => a + w, 0);
      if (total === 0) add('(bundler runtime)', file, size);
      for (const [id, w] of weights) add(...groupOf(id, root), (size * w) / total);
    }
    result[name] = groups;
  }
  return result;
}

function printBreakdown(names, perDist) {
  const kb = (b) => (b / 1024).toFixed(1).padStart(8);
  for (const name of Object.keys(WINDOWS)) {
    const maps = perDist.map((p) => p[name]);
    const groups = [...new Set(maps.flatMap((m) => [...m.keys()]))];
    const last = maps.at(-1);
    groups.sort((a, b) => (last.get(b)?.bytes ?? 0) - (last.get(a)?.bytes ?? 0) || a.localeCompare(b));
    const totals = maps.map((m) => [...m.values()].reduce((a, g) => a + g.bytes, 0));
    console.log(`\n${name}: ${totals.map((t) => `${kb(t).trim()} KB`).join(' → ')}`);
    console.log(`  ${names.map((n) => n.slice(0, 8).padStart(8)).join(' ')}  package or folder: largest parts`);
    for (const group of groups) {
      const cells = maps.map((m) => kb(m.get(group)?.bytes ?? 0));
      const parts = [...(last.get(group)?.parts ?? [])]
        .sort((a, b) => b[1] - a[1])
        .filter(([, b], i) => i < partsShown && b >= 100)
        .map(([p, b]) => `${p} ${(b / 1024).toFixed(1)}`);
      console.log(`  ${cells.join(' ')}  ${group}${parts.length ? `: ${parts.join(', ')}` : ''}`);
    }
  }
}

if (buildAt >= 0) {
  const outDir = args[buildAt + 1];
  if (!outDir) throw new Error('--build needs a directory');
  await buildWithModuleMap(outDir);
  dists.push(outDir);
  why = true;
} else if (why && dists.length === 0) {
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'halvern-bundle-'));
  await buildWithModuleMap(outDir);
  dists.push(outDir);
}
if (dists.length === 0) dists.push(path.join(here, '..', '..', 'build', 'ui-dist'));

const measured = dists.map(measure);
const kb = (b) => (b / 1024).toFixed(1);
const names = dists.map((d) => path.basename(path.resolve(d)));
console.log(['measure', ...names].join(' | '));
for (const key of Object.keys(measured[0].sizes)) {
  const cells = measured.map((r) => kb(r.sizes[key] ?? 0));
  const ratio = measured.length === 2 && measured[0].sizes[key] ? ` | ×${(measured[1].sizes[key] / measured[0].sizes[key]).toFixed(2)}` : '';
  console.log(`${key} | ${cells.join(' | ')} KB${ratio}`);
}
if (why) printBreakdown(names, measured.map(breakdown));
