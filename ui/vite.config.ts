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

/**
 * Each toolkit component brings its own stylesheet, so a window loads the styles of the components it draws rather
 * than all of them (the toolkit's whole sheet was a fifth of what every window parsed at start). The stylesheet import
 * goes into the module holding the component's class names: wherever the component's code lands, first screen or a
 * screen loaded later, its styles land beside it, and a component's own dependencies bring theirs first. The sheets
 * are the layered ones (`@layer mantine`), so our own rules win over the toolkit's whatever order the sheets arrive
 * in; the toolkit's base sheets are imported at start (app.tsx).
 */
function mantineStylesPerComponent(): Plugin {
  return {
    name: 'halvern-mantine-styles-per-component',
    enforce: 'pre',
    transform(code, id) {
      const component = /[\\/]@mantine[\\/]core[\\/]esm[\\/]components[\\/](?:[^\\/]+[\\/])+([^\\/]+)\.module\.css\.mjs$/.exec(id);
      if (!component) return undefined;
      return { code: `import '@mantine/core/styles/${component[1]}.layer.css';\n${code}`, map: null };
    },
    // A component whose class names ship without its sheet would draw unstyled, which no test sees: the build
    // refuses a toolkit class name (or animation name) that the script uses and no stylesheet defines.
    generateBundle(_options, bundle) {
      const used = new Set<string>();
      const defined = new Set<string>();
      for (const file of Object.values(bundle)) {
        if (file.type === 'chunk') {
          for (const m of file.code.matchAll(/[`"'\s]m_([0-9a-f]{6,8})[`"'\s]/g)) used.add(m[1]);
        } else if (file.fileName.endsWith('.css')) {
          for (const m of String(file.source).matchAll(/(?:\.|@keyframes\s+)m_([0-9a-f]{6,8})\b/g)) defined.add(m[1]);
        }
      }
      const missing = [...used].filter((name) => !defined.has(name));
      if (missing.length > 0) this.error(`toolkit classes without a stylesheet: ${missing.map((n) => `m_${n}`).join(', ')}`);
    },
  };
}

/**
 * The toolkit's scroll area merges two refs with the floating-layer library's helper, and that one import brings the
 * whole library (positioning for menus and tooltips, as big as a screen) into every window that scrolls a box. The
 * toolkit's own helper does the same; the library then loads only with what floats.
 */
function scrollAreaWithoutFloatingLayer(): Plugin {
  return {
    name: 'halvern-scroll-area-without-floating-layer',
    enforce: 'pre',
    transform(code, id) {
      if (!/[\\/]@mantine[\\/]core[\\/]esm[\\/]components[\\/]ScrollArea[\\/]ScrollArea\.mjs$/.test(id)) return undefined;
      const out = code
        .replace("import { useMergeRefs } from '@floating-ui/react';", "import { useMergedRef } from '@mantine/hooks';")
        .replace('useMergeRefs([viewportRef, localViewportRef])', 'useMergedRef(viewportRef, localViewportRef)');
      // A toolkit update that changes these lines must not silently bring the library back.
      if (out.includes('useMergeRefs') || out.includes('@floating-ui/react')) this.error('the scroll area changed: update this plugin');
      return { code: out, map: null };
    },
  };
}

/**
 * The toolkit's table hangs its scroll container on itself (`Table.ScrollContainer`), and that one assignment brings
 * the toolkit's scroll area (its bars, thumbs and their measuring) into every window that draws a table, though no
 * table of ours scrolls inside one. The table is built without it, and a use of it in our code stops the build.
 */
function tableWithoutScrollContainer(): Plugin {
  return {
    name: 'halvern-table-without-scroll-container',
    enforce: 'pre',
    transform(code, id) {
      if (!id.includes('node_modules') && /\.tsx?$/.test(id) && /\bTable\.ScrollContainer\b/.test(code)) {
        this.error(`${id}: Table.ScrollContainer is left out of the build (see tableWithoutScrollContainer)`);
      }
      if (!/[\\/]@mantine[\\/]core[\\/]esm[\\/]components[\\/]Table[\\/]Table\.mjs$/.test(id)) return undefined;
      const out = code
        .replace("import { TableScrollContainer } from './TableScrollContainer.mjs';", '')
        .replace('Table.ScrollContainer = TableScrollContainer;', '');
      // A toolkit update that changes these lines must not silently bring the scroll area back.
      if (out.includes('TableScrollContainer')) this.error('the table changed: update this plugin');
      return { code: out, map: null };
    },
  };
}

// The page runs in Qt WebEngine 6.4, which is Chromium 102: keep both script and CSS output within what it
// understands. Assets are served from the root of app://localhost/, so the base is '/'.
export default defineConfig({
  base: '/',
  plugins: [
    react(),
    woff2Only(),
    precompiledCatalogs(),
    mantineStylesPerComponent(),
    scrollAreaWithoutFloatingLayer(),
    tableWithoutScrollContainer(),
  ],
  build: {
    target: 'chrome102',
    cssTarget: 'chrome102',
    outDir: 'dist',
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        // A screen's words load with it in a file of their own; the name says which screen and language, where the
        // module's own name would say only "en".
        chunkFileNames(chunk) {
          const words = /[\\/]i18n[\\/]catalogs[\\/]([a-z-]+)[\\/]([a-z]+)\.ts$/.exec(chunk.facadeModuleId ?? '');
          return words ? `assets/words-${words[1]}-${words[2]}-[hash].js` : 'assets/[name]-[hash].js';
        },
      },
    },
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
