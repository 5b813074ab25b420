import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { resolve } from 'node:path';

const previewPort = Number(process.env.KESTREL_PREVIEW_PORT ?? 47820);

// The entry page lives in assets/; the build lands in build/ui, which the host embeds
// and the browser preview serves.
export default defineConfig({
  root: resolve(import.meta.dirname, 'assets'),
  base: './',
  publicDir: false,
  plugins: [react()],
  resolve: { alias: { '@ui': resolve(import.meta.dirname, 'ui') } },
  server: { host: '127.0.0.1', port: previewPort, strictPort: true, fs: { allow: [import.meta.dirname] } },
  preview: { host: '127.0.0.1', port: previewPort, strictPort: true },
  build: {
    outDir: resolve(import.meta.dirname, 'build/ui'),
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 2000,
  },
  test: {
    root: import.meta.dirname,
    include: ['ui/**/*.test.ts', 'ui/**/*.test.tsx'],
    environment: 'node',
  },
});
