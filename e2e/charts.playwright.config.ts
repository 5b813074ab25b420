import { defineConfig } from '@playwright/test';
import shared from '../playwright.config';

// The chart's browser tests alone: they serve their own test page, so they need neither the
// service nor the interface preview that the shared configuration starts.
export default defineConfig({
  ...shared,
  testDir: '.',
  testMatch: 'charts-*.spec.ts',
  outputDir: '../build/e2e/results',
  webServer: undefined,
});
