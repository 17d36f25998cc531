import type { Page } from '@playwright/test';

/**
 * Paint probes for the benchmarks: the page itself reports when a marked text reached the screen. The benchmark
 * injects the probe (no product code takes part, and nothing runs when no benchmark asked): a MutationObserver
 * notes the first DOM change that shows each marker ("tipmark-0042", "linemark-000123"), then a
 * requestAnimationFrame after it, and a task posted from that frame, which runs once the frame has been drawn.
 * Times are the wall clock with sub-millisecond precision (performance.timeOrigin + performance.now()), the same
 * clock the demo service stamps its writes with, so "painted − written" is the time from the service to the
 * screen.
 */

export interface PaintTimes {
  /** The mutation callback that saw the marker. */
  dom: number;
  /** The first animation frame after it. */
  frame: number;
  /** A task posted from that frame: the frame has been drawn. */
  painted: number;
}

declare global {
  interface Window {
    __benchPaint?: { times: Record<string, PaintTimes>; stop: () => void };
  }
}

/** Starts noting, in this page, when each text matching `pattern` (a RegExp source with the g flag implied) appears. */
export async function installPaintProbe(page: Page, pattern: string): Promise<void> {
  await page.evaluate((source) => {
    window.__benchPaint?.stop();
    const now = () => performance.timeOrigin + performance.now();
    const re = new RegExp(source, 'g');
    const times: Record<string, PaintTimes> = {};
    const seen = new Set<string>();
    const observer = new MutationObserver((records) => {
      const dom = now();
      const found: string[] = [];
      for (const record of records) {
        const nodes = record.type === 'characterData' ? [record.target] : Array.from(record.addedNodes);
        for (const node of nodes) {
          const text = node.textContent;
          if (!text) continue;
          for (const match of text.matchAll(re)) {
            if (seen.has(match[0])) continue;
            seen.add(match[0]);
            found.push(match[0]);
          }
        }
      }
      if (!found.length) return;
      requestAnimationFrame(() => {
        const frame = now();
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          const painted = now();
          for (const marker of found) times[marker] = { dom, frame, painted };
          channel.port1.close();
        };
        channel.port2.postMessage(0);
      });
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    window.__benchPaint = { times, stop: () => observer.disconnect() };
  }, pattern);
}

/** Waits until every marker has been painted (or the time is up) and answers the times found. */
export async function paintTimes(page: Page, markers: string[], timeoutMs = 20_000): Promise<Record<string, PaintTimes>> {
  await page
    .waitForFunction((ms) => ms.every((m) => window.__benchPaint?.times[m]), markers, { timeout: timeoutMs, polling: 250 })
    .catch(() => {});
  return page.evaluate((ms) => {
    const out: Record<string, PaintTimes> = {};
    for (const m of ms) {
      const t = window.__benchPaint?.times[m];
      if (t) out[m] = t;
    }
    return out;
  }, markers);
}

export const median = (xs: number[]) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** The q-quantile by nearest rank. */
export const quantile = (xs: number[], q: number) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)] : NaN;
};

export const fmt = (x: number, digits = 1) => (Number.isFinite(x) ? x.toFixed(digits) : String(x));
