import type { Page } from '@playwright/test';
import { expect, test } from '../support/fixtures';
import { type Chunk, expectTranscript, startPausedCall } from '../support/live-page';

// Following the live transcript in the real program, scrolled the way a reader scrolls (the wheel and the keys,
// never by setting the position): new lines pull the view along only at the end, reading back keeps the place
// and counts what came meanwhile, and the buttons go to the latest line and to a tip's moment.

const MEETING = 'evt_discovery_acme';

test.describe.configure({ timeout: 240_000 });

const transcriptRegion = (page: Page) => page.getByRole('region', { name: 'Live transcript' });
const scrollTop = (page: Page) => transcriptRegion(page).evaluate((el) => Math.round(el.scrollTop));
const atEnd = (page: Page) =>
  transcriptRegion(page).evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight <= 4);

/** The scroll position once it has stopped moving (wheel and keyboard scrolling may be smooth). */
async function settledScrollTop(page: Page): Promise<number> {
  let last = -1;
  await expect
    .poll(async () => {
      const now = await scrollTop(page);
      const still = now === last;
      last = now;
      return still;
    })
    .toBe(true);
  return last;
}

async function rowInView(page: Page, seq: number): Promise<boolean> {
  const row = page.locator(`[data-chunk-seq="${seq}"]`);
  if ((await row.count()) === 0) return false;
  const [box, view] = await Promise.all([row.boundingBox(), transcriptRegion(page).boundingBox()]);
  return !!box && !!view && box.y + box.height > view.y && box.y < view.y + view.height;
}

test('the live transcript follows new lines only at the end, and keeps the reader’s place elsewhere', async ({
  halvern,
}) => {
  const { page, transcript, coaching } = await startPausedCall(halvern);
  const chunks = () => transcript.of('transcript.chunk') as Chunk[];
  const advance = async (count: number) => {
    const before = chunks().length;
    await halvern.service.control('call/advance', { chunks: count });
    await expect.poll(() => chunks().length).toBe(before + count);
  };

  // Enough lines to scroll through, the sixth bringing the first tip.
  await advance(20);
  await page.goto(`app://localhost/live/${MEETING}`);
  await expectTranscript(page, chunks());
  await expect.poll(() => atEnd(page)).toBe(true);

  // At the end, new lines pull the view along.
  await advance(2);
  await expectTranscript(page, chunks());
  await expect.poll(() => atEnd(page)).toBe(true);

  // Reading back with the wheel: the place stays while lines come in, and the button counts them.
  const box = (await transcriptRegion(page).boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -600);
  await expect.poll(() => atEnd(page)).toBe(false);
  const place = await settledScrollTop(page);
  await advance(2);
  await expect(page.getByRole('button', { name: '2 new lines' })).toBeVisible();
  expect(await scrollTop(page)).toBe(place);
  expect(await rowInView(page, chunks().at(-1)!.chunkSeq)).toBe(false);

  // The button goes to the latest line; from there new lines are followed again and nothing is counted.
  await page.getByRole('button', { name: '2 new lines' }).click();
  await expect.poll(() => atEnd(page)).toBe(true);
  await expect(page.getByRole('button', { name: /new line/ })).toHaveCount(0);
  await advance(1);
  await expectTranscript(page, chunks());
  await expect.poll(() => atEnd(page)).toBe(true);

  // The keys do the same: Page Up reads back and one new line is counted, End goes back to following.
  await transcriptRegion(page).focus();
  await page.keyboard.press('PageUp');
  await expect.poll(() => atEnd(page)).toBe(false);
  const keyPlace = await settledScrollTop(page);
  await advance(1);
  await expect(page.getByRole('button', { name: '1 new line' })).toBeVisible();
  expect(await scrollTop(page)).toBe(keyPlace);
  await transcriptRegion(page).focus();
  await page.keyboard.press('End');
  await expect.poll(() => atEnd(page)).toBe(true);
  await expect(page.getByRole('button', { name: /new line/ })).toHaveCount(0);
  await advance(1);
  await expectTranscript(page, chunks());

  // Home goes to the start of the call; the arrow button back to the latest line.
  await transcriptRegion(page).focus();
  await page.keyboard.press('Home');
  await expect.poll(() => scrollTop(page)).toBe(0);
  await page.getByRole('button', { name: 'Scroll to the latest line' }).click();
  await expect.poll(() => atEnd(page)).toBe(true);

  // The dock's "Jump to moment" brings the latest tip's line into view from the start of the call.
  await expect.poll(() => coaching.of('coaching.turn').length).toBeGreaterThan(0);
  const tip = coaching.of('coaching.turn').at(-1) as { transcriptAnchorSeq: number };
  await transcriptRegion(page).focus();
  await page.keyboard.press('Home');
  await expect.poll(() => scrollTop(page)).toBe(0);
  expect(await rowInView(page, tip.transcriptAnchorSeq)).toBe(false);
  await page.getByRole('button', { name: 'Jump to moment' }).first().click();
  await expect.poll(() => rowInView(page, tip.transcriptAnchorSeq)).toBe(true);

  transcript.close();
  coaching.close();
});
