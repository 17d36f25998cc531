import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

// Built against the UI's own packages (the run script links them here) for the engine the program uses.
export default defineConfig({
  plugins: [react()],
  base: './',
  build: { target: 'chrome102', outDir: 'dist', emptyOutDir: true },
  logLevel: 'warn',
});
