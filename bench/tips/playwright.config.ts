import { defineConfig } from '@playwright/test';

// The tips benchmark runs the real program like the end-to-end tests do, but is never part of the test run.
export default defineConfig({
  testDir: '.',
  testMatch: '**/*.bench.ts',
  timeout: 1_800_000,
  workers: 1,
  reporter: [['list']],
  outputDir: '../results/tips-playwright',
});
