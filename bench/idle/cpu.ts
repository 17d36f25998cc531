import fs from 'node:fs';

/** Clock ticks per second of /proc's CPU times (USER_HZ; 100 on every Linux this runs on). */
const TICKS = 100;

interface Times {
  /** CPU seconds per process id, the root and all its descendants. */
  byPid: Map<number, number>;
  /** CPU seconds of the software rasteriser's threads (llvmpipe-N), summed over those processes. */
  rasteriser: number;
}

function statFields(text: string): string[] {
  // The command name may hold spaces and parentheses: the fields start after its last ')'.
  return text.slice(text.lastIndexOf(')') + 2).split(' ');
}

function cpuSeconds(fields: string[]): number {
  return (Number(fields[11]) + Number(fields[12])) / TICKS; // utime, stime
}

function descendants(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const ppid = Number(statFields(fs.readFileSync(`/proc/${name}/stat`, 'utf8'))[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(name)]);
    } catch {
      // gone meanwhile
    }
  }
  const out: number[] = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift()!;
    out.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return out;
}

export function sampleTimes(root: number): Times {
  const byPid = new Map<number, number>();
  let rasteriser = 0;
  for (const pid of descendants(root)) {
    try {
      byPid.set(pid, cpuSeconds(statFields(fs.readFileSync(`/proc/${pid}/stat`, 'utf8'))));
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const text = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        if (/\(llvmpipe-\d+\)/.test(text)) rasteriser += cpuSeconds(statFields(text));
      }
    } catch {
      // gone meanwhile
    }
  }
  return { byPid, rasteriser };
}

/** Percent of one core used by the process tree between two samples `seconds` apart. */
export function cpuPercent(before: Times, after: Times, seconds: number): { total: number; rasteriser: number } {
  let used = 0;
  for (const [pid, t] of after.byPid) used += t - (before.byPid.get(pid) ?? 0);
  return { total: (100 * used) / seconds, rasteriser: (100 * (after.rasteriser - before.rasteriser)) / seconds };
}

/** Proportional set size of the process tree, in MB (shared pages split among their sharers). */
export function pssMegabytes(root: number): number {
  return Object.values(pssByKind(root)).reduce((sum, mb) => sum + mb, 0);
}

/**
 * One process of the tree: its kind (see pssByKind), its name, its PSS and its private memory (USS) in MB. PSS
 * shares a library's pages among every process on the machine that maps them, so it falls while another program
 * of the same engine runs beside ours (another test, a second build); the private memory does not, and a growth
 * per call shows there whatever else runs.
 */
export interface ProcessPss {
  pid: number;
  kind: string;
  name: string;
  mb: number;
  privateMb: number;
}

const kB = (text: string, field: string) => Number(text.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0) / 1024;

/** PSS of each process of the tree, to tell a process that came or went from one that grew. */
export function pssByProcess(root: number): ProcessPss[] {
  const out: ProcessPss[] = [];
  for (const pid of descendants(root)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      if (!/^Pss:/m.test(rollup)) continue;
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const kind = cmdline.match(/--type=([a-z-]+)/)?.[1] ?? 'program';
      const name = fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      out.push({ pid, kind, name, mb: kB(rollup, 'Pss'), privateMb: kB(rollup, 'Private_Clean') + kB(rollup, 'Private_Dirty') });
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

/**
 * PSS in MB of the tree by kind of process: "program" (the host and the engine's browser side), and the engine's
 * helpers by their `--type` ("renderer", "gpu-process", "utility", "zygote"), so that a growth can be placed.
 */
export function pssByKind(root: number): Record<string, number> {
  const out: Record<string, number> = {};
  for (const p of pssByProcess(root)) out[p.kind] = (out[p.kind] ?? 0) + p.mb;
  return out;
}
