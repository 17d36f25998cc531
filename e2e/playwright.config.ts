import { defineConfig } from '@playwright/test';

// Every test starts its own program, display, demo service and data directories, so tests are independent.
// Two workers fit the two cores of the CI machine; the engine is heavy, more would only thrash.
export default defineConfig({
  testDir: './tests',
  testMatch: '**/*.test.ts',
  timeout: 90_000,
  expect: { timeout: 15_000 },
  workers: 2,
  retries: process.env.CI ? 1 : 0,
  reporter: [['list']],
  outputDir: './test-results',
});
