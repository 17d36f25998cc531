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
 * PSS in MB of the tree by kind of process: "program" (the host and the engine's browser side), and the engine's
 * helpers by their `--type` ("renderer", "gpu-process", "utility", "zygote"), so that a growth can be placed.
 */
export function pssByKind(root: number): Record<string, number> {
  const out: Record<string, number> = {};
  for (const pid of descendants(root)) {
    try {
      const m = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (!m) continue;
      const type = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/)?.[1] ?? 'program';
      out[type] = (out[type] ?? 0) + Number(m[1]) / 1024;
    } catch {
      // gone meanwhile
    }
  }
  return out;
}
