import type { Page } from '@playwright/test';
import type { DemoService } from '../../e2e/support/demo-service';
import type { Halvern } from '../../e2e/support/halvern';
import { signIn } from '../../e2e/support/sign-in';

export const MEETING = 'evt_discovery_acme';

/**
 * Signs in, starts the scripted call paused (it joins and starts recording, then waits for the benchmark),
 * plays `lines` of it, follows the frame's live badge to the live page and opens the widget: a live call on
 * screen as the seller sees it. Answers the two pages.
 */
export async function liveCallOnScreen(
  halvern: Halvern,
  service: DemoService,
  { lines = 3, widget = true }: { lines?: number; widget?: boolean } = {},
): Promise<{ main: Page; widget?: Page }> {
  const main = await signIn(halvern);
  await service.control('call/start', { paused: true });
  if (lines > 0) await service.control('call/advance', { chunks: lines });
  // The frame finds the live call on its next poll of the active session; its badge leads to the live page.
  const badge = main.locator('button:has(.halvern-live-dot)').first();
  await badge.waitFor({ timeout: 45_000 });
  await badge.click();
  await main.waitForURL(new RegExp(`/live/${MEETING}`));
  await main.locator('[data-live-session-page]').waitFor({ timeout: 30_000 });
  if (!widget) return { main };
  await halvern.invoke('main', 'open_widget_window', { calendarEventId: MEETING });
  return { main, widget: await halvern.page('widget') };
}
