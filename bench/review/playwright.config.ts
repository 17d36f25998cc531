import { defineConfig } from '@playwright/test';
import { benchConfig } from '../support/playwright-config';

// The review benchmark runs the real program like the end-to-end tests do, but is never part of the test run.
export default defineConfig(benchConfig('review'));
