import { createRequire } from 'node:module';
import fs from 'node:fs';
import { expect, type Page } from '@playwright/test';

// axe-core checks the page of the real program, as the engine draws it: contrast, names, roles and landmarks are only
// right if they are right there. The source goes in through the debugging protocol, which the page's own script
// policy does not govern, so the check needs nothing from the app.

const require = createRequire(import.meta.url);
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

export type Scheme = 'dark' | 'light';

export interface AxeCheckOptions {
  /** The colour schemes to check in, in this order; the page is left in the last one. Both by default. */
  schemes?: Scheme[];
  /** CSS selectors of parts to leave out (say, a third-party frame); everything is checked by default. */
  exclude?: string[];
  /** Rules to skip, each with the reason in the caller's comment. */
  disableRules?: string[];
}

interface Finding {
  id: string;
  impact: string | null;
  help: string;
  nodes: { target: string[]; summary: string }[];
}

const COLOR_SCHEME_KEY = 'halvern-desktop-color-scheme';

/**
 * Switches the page's colour scheme the way a change in another window would: the stored choice plus the storage
 * event the theme listens to, so every component re-renders in the new scheme and open menus stay open.
 */
export async function setColorScheme(page: Page, scheme: Scheme): Promise<void> {
  await page.evaluate(
    ([key, value]) => {
      const old = localStorage.getItem(key);
      localStorage.setItem(key, value);
      window.dispatchEvent(new StorageEvent('storage', { key, oldValue: old, newValue: value, storageArea: localStorage }));
    },
    [COLOR_SCHEME_KEY, scheme] as const,
  );
  await expect(page.locator('html')).toHaveAttribute('data-mantine-color-scheme', scheme);
}

async function settle(page: Page): Promise<void> {
  // Transitions are off under reduced motion; wait out anything still running and two frames for the new styles.
  await page.evaluate(async () => {
    const running = document.getAnimations().filter((a) => a.playState === 'running');
    await Promise.race([Promise.all(running.map((a) => a.finished.catch(() => undefined))), new Promise((r) => setTimeout(r, 1000))]);
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  });
}

async function findings(page: Page, options: AxeCheckOptions): Promise<Finding[]> {
  const loaded = await page.evaluate(() => typeof (window as unknown as { axe?: unknown }).axe === 'object');
  if (!loaded) await page.evaluate(AXE_SOURCE);
  return page.evaluate(
    async ({ exclude, disableRules }) => {
      const axe = (window as unknown as { axe: { run: (ctx: unknown, opts: unknown) => Promise<unknown> } }).axe;
      const context = exclude.length > 0 ? { include: [document], exclude: exclude.map((s) => [s]) } : document;
      // The name-contains-the-visible-text rule is still marked experimental in axe; speech users rely on it.
      const rules: Record<string, { enabled: boolean }> = { 'label-content-name-mismatch': { enabled: true } };
      for (const id of disableRules) rules[id] = { enabled: false };
      const result = (await axe.run(context, { resultTypes: ['violations'], rules })) as {
        violations: { id: string; impact: string | null; help: string; nodes: { target: string[]; failureSummary?: string }[] }[];
      };
      return result.violations
        .filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => ({
          id: v.id,
          impact: v.impact,
          help: v.help,
          nodes: v.nodes.map((n) => ({ target: n.target.map(String), summary: (n.failureSummary ?? '').replace(/\s+/g, ' ') })),
        }));
    },
    { exclude: options.exclude ?? [], disableRules: options.disableRules ?? [] },
  );
}

function describe(scheme: Scheme, list: Finding[]): string {
  return list
    .map(
      (f) =>
        `[${scheme}] ${f.impact} ${f.id}: ${f.help}\n` +
        f.nodes.map((n) => `    ${n.target.join(' > ')}\n      ${n.summary}`).join('\n'),
    )
    .join('\n');
}

/**
 * Runs axe-core on what the page shows now, in each colour scheme, and fails on any serious or critical violation,
 * naming the rule, the element and axe's reason. Call it with the screen in the state to check (menus open, data
 * loaded); it turns on reduced motion so no half-finished transition is measured.
 */
export async function expectAccessible(page: Page, options: AxeCheckOptions = {}): Promise<void> {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const report: string[] = [];
  for (const scheme of options.schemes ?? (['dark', 'light'] as Scheme[])) {
    await setColorScheme(page, scheme);
    await settle(page);
    const list = await findings(page, options);
    if (list.length > 0) report.push(describe(scheme, list));
  }
  expect(report.join('\n'), `axe found serious or critical violations on ${page.url()}`).toBe('');
}
