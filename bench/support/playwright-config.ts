import type { PlaywrightTestConfig } from '@playwright/test';

/**
 * The settings every benchmark of the real program shares: it runs like the end-to-end tests do, one at a time and
 * with room for long runs, but is never part of the test run. Results go to bench/results/<name>-playwright.
 */
export function benchConfig(name: string): PlaywrightTestConfig {
  return {
    testDir: '.',
    testMatch: '**/*.bench.ts',
    timeout: 1_800_000,
    workers: 1,
    reporter: [['list']],
    outputDir: `../results/${name}-playwright`,
  };
}
