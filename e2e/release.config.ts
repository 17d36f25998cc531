import { defineConfig } from '@playwright/test';

// The release build, as its Debian package installs it. Its service address is compiled in, so every test uses the
// same loopback port: scripts/test runs these inside a private network namespace (whose loopback nothing else
// uses), one test at a time.
export default defineConfig({
  testDir: './release',
  testMatch: '**/*.test.ts',
  timeout: 120_000,
  expect: { timeout: 15_000 },
  workers: 1,
  retries: process.env.CI ? 1 : 0,
  reporter: [['list']],
  outputDir: './test-results-release',
});
