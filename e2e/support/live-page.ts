import { expect, type Page } from '@playwright/test';
import type { Halvern } from './halvern';
import { serviceStream } from './service-stream';
import { signIn } from './sign-in';

export interface Chunk {
  chunkSeq: number;
  speakerName: string;
  text: string;
  startMs: number;
}

interface RenderedRow {
  seq: number;
  setSize: number;
  text: string;
}

/** The transcript rows the page has drawn (the list draws only those near the view), top to bottom. */
export async function renderedRows(page: Page): Promise<RenderedRow[]> {
  return page.locator('[data-chunk-seq]').evaluateAll((rows) =>
    rows.map((row) => ({
      seq: Number(row.getAttribute('data-chunk-seq')),
      setSize: Number(row.getAttribute('aria-setsize')),
      text: row.textContent ?? '',
    })),
  );
}

/**
 * The page holds exactly these lines, each once and in order: every drawn row is the matching line, the drawn
 * rows are one unbroken run of the transcript, and the list counts all of them. While the reader follows the
 * call, the run ends with the latest line.
 */
export async function expectTranscript(
  page: Page,
  chunks: Chunk[],
  { atEnd = true, timeout }: { atEnd?: boolean; timeout?: number } = {},
): Promise<void> {
  let last = '';
  const check = async (): Promise<string> => {
      const rows = await renderedRows(page);
      if (rows.length === 0) return chunks.length === 0 ? 'ok' : 'no rows';
      const first = chunks.findIndex((c) => c.chunkSeq === rows[0].seq);
      if (first === -1) return `unknown first row ${rows[0].seq}`;
      for (const [i, row] of rows.entries()) {
        const chunk = chunks[first + i];
        if (!chunk || chunk.chunkSeq !== row.seq) return `row ${i} is ${row.seq}, expected ${chunk?.chunkSeq}`;
        if (!row.text.includes(chunk.text) || !row.text.includes(chunk.speakerName)) return `row ${row.seq} reads "${row.text}"`;
        if (row.setSize !== chunks.length) return `list counts ${row.setSize} of ${chunks.length}`;
      }
      if (atEnd && rows.at(-1)!.seq !== chunks.at(-1)!.chunkSeq) return `ends at ${rows.at(-1)!.seq}`;
      return 'ok';
  };
  await expect
    .poll(async () => (last = await check()), { timeout, message: `transcript: ${chunks.length} lines` })
    .toBe('ok')
    .catch((error: Error) => {
      throw new Error(`${error.message}\nlast seen: ${last}`);
    });
}

/** The number of tips in the transcript's header. */
export function tipCount(page: Page, count: number) {
  return page.getByLabel(count === 1 ? '1 tip' : `${count} tips`, { exact: true });
}

export const dockTipText = (page: Page) => page.getByTestId('dock-tip-text');
export const inlineTips = (page: Page) => page.getByRole('note', { name: 'Orin tip' });
export const thread = (page: Page) => page.getByRole('region', { name: 'Thread' });
export const questionBox = (page: Page) => page.getByRole('textbox', { name: 'Ask Orin' });

/**
 * The program started and signed in, with the demo's scripted call started but paused (the test moves it on), and
 * the service's own readers of the call's transcript and coaching streams to compare the page with.
 */
export async function startPausedCall(halvern: Halvern, meeting = 'evt_discovery_acme') {
  await halvern.start();
  const page = await signIn(halvern);
  await halvern.service.control('call/start', { paused: true });
  const transcript = await serviceStream(halvern.service, `/live-session/${meeting}/stream/transcript`);
  const coaching = await serviceStream(halvern.service, `/live-session/${meeting}/stream/coaching`);
  return { page, transcript, coaching };
}
