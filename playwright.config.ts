import { defineConfig } from '@playwright/test';

// End-to-end journeys run in Debian's Chromium against the built browser preview and a
// fresh service on loopback. Nothing is downloaded.
// A worktree may run its journeys beside another on other ports: KESTREL_PREVIEW_PORT and
// KESTREL_SERVICE_PORT, with the interface built against that service (VITE_KESTREL_SERVICE_URL).
export const PREVIEW_PORT = Number(process.env.KESTREL_PREVIEW_PORT ?? 47820);
export const SERVICE_PORT = Number(process.env.KESTREL_SERVICE_PORT ?? 47821);
export const SERVICE_DATA = 'build/e2e/service';

export default defineConfig({
  testDir: 'e2e',
  testMatch: '**/*.spec.ts',
  timeout: 60_000,
  workers: 1,
  retries: 0,
  reporter: [['list']],
  outputDir: 'build/e2e/results',
  use: {
    baseURL: `http://127.0.0.1:${PREVIEW_PORT}`,
    locale: 'de-CH',
    timezoneId: 'Europe/Zurich',
    viewport: { width: 1320, height: 880 },
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
  webServer: [
    {
      command: `node e2e/wait-for-port.mjs ${SERVICE_PORT} && rm -rf ${SERVICE_DATA} && mkdir -p ${SERVICE_DATA} && exec build/native/service/kestrel-service --listen 127.0.0.1:${SERVICE_PORT} --data-dir ${SERVICE_DATA}`,
      port: SERVICE_PORT,
      reuseExistingServer: false,
      timeout: 120_000, // with the wait for a port an earlier connection still holds
    },
    {
      command: `node e2e/wait-for-port.mjs ${PREVIEW_PORT} && exec npx vite preview --strictPort`,
      port: PREVIEW_PORT,
      reuseExistingServer: false,
      timeout: 120_000, // with the wait for a port an earlier connection still holds
    },
  ],
});
