/// <reference types="vitest/config" />
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

// Runs the benchmark with the UI's own packages and test set-up; it is not part of the UI's test suite.
const here = path.dirname(fileURLToPath(import.meta.url));
const ui = path.resolve(here, '../../ui');

export default defineConfig({
  root: ui,
  plugins: [react()],
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: [path.join(ui, 'src/test-setup.ts')],
    include: [path.join(here, '*.bench.tsx')],
    css: false,
    testTimeout: 600_000,
  },
  server: { fs: { allow: [path.resolve(here, '../..')] } },
});
