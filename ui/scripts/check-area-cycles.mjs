#!/usr/bin/env node
// Fails when the areas of ui/src (its top-level folders) import each other in a cycle. ESLint keeps each import to
// an area's entry file; this keeps the areas layered, so that any one of them can be read, tested and changed with
// only the areas below it in mind. Prints the area graph it checked; `--quiet` prints only a failure.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const SRC = resolve(dirname(fileURLToPath(import.meta.url)), '..', 'src');
const quiet = process.argv.includes('--quiet');

/** Every static import, re-export, dynamic import and `vi.mock` path of a file. */
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+|\bvi\.mock\(\s*)['"]([^'"]+)['"]/g;

function sourceFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(entry.name) ? [path] : [];
  });
}

/**
 * The area of a path below src: its first folder (an import of an area's entry names the folder itself), or null
 * for the files at the top (main.tsx, the test set-up).
 */
function areaOf(path) {
  const first = relative(SRC, path).split(sep)[0];
  try {
    return statSync(join(SRC, first)).isDirectory() ? first : null;
  } catch {
    return null;
  }
}

const edges = new Map();
for (const file of sourceFiles(SRC)) {
  const from = areaOf(file);
  if (from === null) continue;
  for (const [, specifier] of readFileSync(file, 'utf8').matchAll(SPECIFIER)) {
    if (!specifier.startsWith('.')) continue;
    const to = areaOf(resolve(dirname(file), specifier));
    if (to === null || to === from) continue;
    if (!edges.has(from)) edges.set(from, new Map());
    const targets = edges.get(from);
    if (!targets.has(to)) targets.set(to, []);
    targets.get(to).push(relative(SRC, file));
  }
}

// Tarjan's strongly connected components: every component of more than one area is a cycle.
const areas = [...new Set([...edges.keys(), ...[...edges.values()].flatMap((t) => [...t.keys()])])].sort();
const index = new Map();
const low = new Map();
const stack = [];
const onStack = new Set();
const cycles = [];
let counter = 0;

function visit(area) {
  index.set(area, counter);
  low.set(area, counter);
  counter += 1;
  stack.push(area);
  onStack.add(area);
  for (const next of edges.get(area)?.keys() ?? []) {
    if (!index.has(next)) {
      visit(next);
      low.set(area, Math.min(low.get(area), low.get(next)));
    } else if (onStack.has(next)) {
      low.set(area, Math.min(low.get(area), index.get(next)));
    }
  }
  if (low.get(area) !== index.get(area)) return;
  const component = [];
  let member;
  do {
    member = stack.pop();
    onStack.delete(member);
    component.push(member);
  } while (member !== area);
  if (component.length > 1) cycles.push(component.sort());
}

for (const area of areas) if (!index.has(area)) visit(area);

if (!quiet) {
  for (const area of areas) {
    const targets = [...(edges.get(area)?.keys() ?? [])].sort();
    console.log(`${area.padEnd(14)} -> ${targets.length > 0 ? targets.join(', ') : '(nothing)'}`);
  }
}

if (cycles.length === 0) {
  if (!quiet) console.log(`no cycles between the ${areas.length} areas of ui/src`);
  process.exit(0);
}

for (const component of cycles) {
  console.error(`cycle between areas: ${component.join(', ')}`);
  for (const from of component) {
    for (const [to, files] of edges.get(from) ?? []) {
      if (component.includes(to)) console.error(`  ${from} -> ${to}: ${[...new Set(files)].join(', ')}`);
    }
  }
}
process.exit(1);
