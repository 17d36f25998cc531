import fs from 'node:fs';
import path from 'node:path';
import type { CDPSession, Page } from '@playwright/test';

/**
 * A timeline trace of one page while a benchmark step runs, summed by what the engine's main thread did: script,
 * style, layout, paint and the rest. It answers "where does the time between the key and the frame go" without
 * opening DevTools: the sums per kind, the number of style and layout passes and the elements each touched.
 */

interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
  args?: { data?: Record<string, unknown>; beginData?: Record<string, unknown>; elementCount?: number };
}

const KINDS: Record<string, string> = {
  FunctionCall: 'script',
  EvaluateScript: 'script',
  TimerFire: 'script',
  FireAnimationFrame: 'script',
  EventDispatch: 'script',
  RunMicrotasks: 'script',
  'v8.run': 'script',
  UpdateLayoutTree: 'style',
  RecalculateStyles: 'style',
  Layout: 'layout',
  UpdateLayerTree: 'layers',
  Paint: 'paint',
  PaintImage: 'paint',
  RasterTask: 'raster',
  CompositeLayers: 'composite',
  'LayerTreeHost::UpdateLayers': 'layers',
};

export class Trace {
  private events: TraceEvent[] = [];
  private done: Promise<void> | null = null;

  private constructor(private readonly cdp: CDPSession) {}

  static async start(page: Page): Promise<Trace> {
    const cdp = await page.context().newCDPSession(page);
    const trace = new Trace(cdp);
    cdp.on('Tracing.dataCollected', (e) => trace.events.push(...(e.value as unknown as TraceEvent[])));
    trace.done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', () => resolve()));
    await cdp.send('Tracing.start', {
      categories: 'devtools.timeline,disabled-by-default-devtools.timeline,v8.execute,blink',
      transferMode: 'ReportEvents',
    } as never);
    return trace;
  }

  private async end(): Promise<void> {
    await this.cdp.send('Tracing.end');
    await this.done;
    await this.cdp.detach().catch(() => {});
  }

  /** Stops and saves the whole timeline as a trace file DevTools' performance panel loads. */
  async save(file: string): Promise<void> {
    await this.end();
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, JSON.stringify({ traceEvents: this.events }));
  }

  /** Stops and sums the complete events of the renderer's main thread by kind, in milliseconds. */
  async stop(): Promise<{ ms: Record<string, number>; counts: Record<string, number>; styledElements: number; laidOut: number }> {
    await this.end();
    // The renderer's main thread is the one that ran the page's script.
    const byThread = new Map<string, number>();
    for (const e of this.events) {
      if (e.name === 'FunctionCall' && e.dur) byThread.set(`${e.pid}:${e.tid}`, (byThread.get(`${e.pid}:${e.tid}`) ?? 0) + e.dur);
    }
    const main = [...byThread.entries()].sort((a, b) => b[1] - a[1])[0]?.[0];
    const ms: Record<string, number> = {};
    const counts: Record<string, number> = {};
    let styledElements = 0;
    let laidOut = 0;
    // Sum only outermost events of each kind: a Layout inside a FunctionCall (a forced layout) counts as layout and
    // is taken out of the script figure.
    const events = this.events.filter((e) => e.ph === 'X' && e.dur !== undefined && `${e.pid}:${e.tid}` === main && KINDS[e.name]);
    events.sort((a, b) => a.ts - b.ts || (b.dur ?? 0) - (a.dur ?? 0));
    const stack: TraceEvent[] = [];
    for (const e of events) {
      while (stack.length && stack[stack.length - 1].ts + (stack[stack.length - 1].dur ?? 0) <= e.ts) stack.pop();
      const kind = KINDS[e.name];
      counts[e.name] = (counts[e.name] ?? 0) + 1;
      if (e.name === 'UpdateLayoutTree') styledElements += Number(e.args?.elementCount ?? e.args?.beginData?.elementCount ?? 0);
      if (e.name === 'Layout') laidOut += Number(e.args?.beginData?.dirtyObjects ?? 0);
      const parent = stack.find((p) => KINDS[p.name] === kind);
      if (!parent) {
        ms[kind] = (ms[kind] ?? 0) + (e.dur ?? 0) / 1000;
        // Time spent in another kind nested inside is not this kind's.
        const outer = stack[stack.length - 1];
        if (outer && KINDS[outer.name] !== kind) ms[KINDS[outer.name]] -= (e.dur ?? 0) / 1000;
      }
      stack.push(e);
    }
    return { ms, counts, styledElements, laidOut };
  }
}

/** One line: the kinds in a fixed order, per `per` (e.g. per keystroke). */
export function traceLine(t: Awaited<ReturnType<Trace['stop']>>, per: number): string {
  const f = (n: number | undefined) => ((n ?? 0) / per).toFixed(1);
  return (
    `script ${f(t.ms.script)}  style ${f(t.ms.style)}  layout ${f(t.ms.layout)}  layers ${f(t.ms.layers)}  paint ${f(t.ms.paint)} ms` +
    `  (style passes ${f(t.counts.UpdateLayoutTree)}, elements styled ${f(t.styledElements)}, layouts ${f(t.counts.Layout)}, ` +
    `objects laid out ${f(t.laidOut)})`
  );
}
