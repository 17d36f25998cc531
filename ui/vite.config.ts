/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';
import { precompileCatalogSource } from './src/i18n/precompile.ts';

/**
 * The font packages list a .woff copy after each .woff2 for browsers that cannot read the newer format. The engine
 * always can, and every file the CSS names is compiled into the program, so the copies only made it bigger.
 */
function woff2Only(): Plugin {
  return {
    name: 'halvern-woff2-only',
    enforce: 'pre',
    transform(code, id) {
      if (!/[\\/]@fontsource[\\/].*\.css$/.test(id)) return undefined;
      return { code: code.replace(/,\s*url\([^)]*\.woff\)\s*format\(['"]woff['"]\)/g, ''), map: null };
    },
  };
}

/**
 * The message catalogs go into the bundle compiled, and the translator formats them without an ICU parser (a fifth
 * of the start-up script). Tests and the dev server keep the parser and the plain catalogs; a test holds both
 * paths to the same output for every message.
 */
function precompiledCatalogs(): Plugin {
  return {
    name: 'halvern-precompiled-catalogs',
    apply: 'build',
    enforce: 'pre',
    config: () => ({
      resolve: {
        alias: [{ find: /^use-intl\/format-message$/, replacement: 'use-intl/format-message/format-only' }],
      },
    }),
    transform(code, id) {
      if (!/[\\/]src[\\/]i18n[\\/]catalogs[\\/].*\.ts$/.test(id) || id.endsWith('translation.ts')) return undefined;
      return { code: precompileCatalogSource(code, id), map: null };
    },
  };
}

// The page runs in Qt WebEngine 6.4, which is Chromium 102: keep both script and CSS output within what it
// understands. Assets are served from the root of app://localhost/, so the base is '/'.
export default defineConfig({
  base: '/',
  plugins: [react(), woff2Only(), precompiledCatalogs()],
  build: {
    target: 'chrome102',
    cssTarget: 'chrome102',
    outDir: 'dist',
    assetsInlineLimit: 0,
  },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./src/test-setup.ts'],
    include: ['src/**/*.test.{ts,tsx}'],
    css: false,
    // Screen tests render the whole frame in jsdom; on a busy 2-core machine that can take several seconds, and a
    // timeout there says nothing about the code. Waits inside the tests keep their own, shorter limits.
    testTimeout: 20_000,
  },
});
