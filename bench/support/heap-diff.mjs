#!/usr/bin/env node
// What grew between two heap snapshots of the same page (DevTools' .heapsnapshot): the objects by kind and
// constructor whose count or size changed most. Usage: node bench/support/heap-diff.mjs before.heapsnapshot after.heapsnapshot
import fs from 'node:fs';

function summary(file) {
  const snap = JSON.parse(fs.readFileSync(file, 'utf8'));
  const fields = snap.snapshot.meta.node_fields;
  const types = snap.snapshot.meta.node_types[0];
  const width = fields.length;
  const at = (name) => fields.indexOf(name);
  const [type, name, size] = [at('type'), at('name'), at('self_size')];
  const out = new Map();
  for (let i = 0; i < snap.nodes.length; i += width) {
    const kind = types[snap.nodes[i + type]];
    // Strings and code by kind only: their names are their contents.
    const label = kind === 'object' || kind === 'closure' || kind === 'native' ? `${kind} ${snap.strings[snap.nodes[i + name]]}` : kind;
    const entry = out.get(label) ?? { count: 0, bytes: 0 };
    entry.count += 1;
    entry.bytes += snap.nodes[i + size];
    out.set(label, entry);
  }
  return out;
}

const [before, after] = process.argv.slice(2).map(summary);
const rows = [];
for (const label of new Set([...before.keys(), ...after.keys()])) {
  const a = before.get(label) ?? { count: 0, bytes: 0 };
  const b = after.get(label) ?? { count: 0, bytes: 0 };
  if (a.count !== b.count || a.bytes !== b.bytes) rows.push({ label, count: b.count - a.count, bytes: b.bytes - a.bytes });
}
rows.sort((x, y) => Math.abs(y.bytes) - Math.abs(x.bytes));
const total = (m) => [...m.values()].reduce((s, e) => s + e.bytes, 0);
console.log(`heap ${(total(before) / 1e6).toFixed(2)} → ${(total(after) / 1e6).toFixed(2)} MB`);
console.log('bytes | count | kind and constructor');
for (const r of rows.slice(0, Number(process.env.TOP ?? 40))) console.log(`${r.bytes} | ${r.count} | ${r.label}`);
