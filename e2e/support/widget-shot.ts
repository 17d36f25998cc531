import path from 'node:path';
import type { Page } from '@playwright/test';
import type { Halvern } from './halvern';
import { repoDir } from './paths';

const screenshotDir = path.join(repoDir, 'docs', 'screenshots');

/**
 * A screenshot of the screen around the widget window into docs/screenshots, taken only when HALVERN_SCREENSHOTS is
 * set. `pointer` parks the mouse inside the widget first, so that no tooltip of the last click is left open.
 */
export async function shootWidget(
  halvern: Halvern,
  widget: Page,
  name: string,
  pointer?: { x: number; y: number },
): Promise<void> {
  if (!process.env.HALVERN_SCREENSHOTS) return;
  if (pointer) await widget.mouse.move(pointer.x, pointer.y);
  await widget.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await new Promise((r) => setTimeout(r, 400)); // the compositor's next frame
  const position = (await halvern.invoke('widget', 'window|outer_position')) as { value: { x: number; y: number } };
  const size = (await halvern.invoke('widget', 'window|inner_size')) as { value: { width: number; height: number } };
  const margin = 24;
  halvern.display.screenshot(path.join(screenshotDir, name), {
    x: Math.max(0, position.value.x - margin),
    y: Math.max(0, position.value.y - margin),
    width: size.value.width + 2 * margin,
    height: size.value.height + 2 * margin,
  });
}
