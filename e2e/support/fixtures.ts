import { test as base } from '@playwright/test';
import { DemoService } from './demo-service';
import { Display } from './display';
import { Halvern } from './halvern';

/** `halvern`: a fresh program environment per test (display, demo service, data directories); not started yet. */
export const test = base.extend<{ halvern: Halvern }>({
  // eslint-disable-next-line no-empty-pattern
  halvern: async ({}, use, testInfo) => {
    const display = await Display.start();
    const service = await DemoService.start();
    const h = new Halvern(display, service);
    try {
      await use(h);
    } finally {
      if (testInfo.status !== testInfo.expectedStatus) {
        await testInfo.attach('halvern-stderr', { body: h.stderr, contentType: 'text/plain' });
        await testInfo.attach('page-console', { body: h.pageConsole.join('\n'), contentType: 'text/plain' });
      }
      await h.dispose();
      await service.stop();
      await display.stop();
    }
  },
});

export { expect } from '@playwright/test';
