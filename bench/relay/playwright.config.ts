import { defineConfig } from '@playwright/test';

// The relay benchmark runs the real program like the end-to-end tests do, but is never part of the test run.
export default defineConfig({
  testDir: '.',
  testMatch: '**/*.bench.ts',
  timeout: 900_000,
  workers: 1,
  reporter: [['list']],
  outputDir: '../results/relay-playwright',
});
