import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page } from '@playwright/test';
import { expectAccessible } from '../support/axe';
import { expect, test } from '../support/fixtures';
import type { Halvern } from '../support/halvern';
import { type Chunk, dockTipText, expectTranscript, inlineTips, questionBox, startPausedCall, thread, tipCount } from '../support/live-page';
import { repoDir } from '../support/paths';
import { serviceStream } from '../support/service-stream';
import { signIn } from '../support/sign-in';

// The live session page against the demo service's scripted call, played one step at a time: the transcript with
// its inline tips, questions from the dock, a reload in the middle of the call, and the end of the call.

const MEETING = 'evt_discovery_acme';
const COACHING_PATH = `/live-session/${MEETING}/stream/coaching`;

test.describe.configure({ timeout: 300_000 });

// The page itself; the frame around it (navigation, menus) is checked where it is built.
const LIVE_PAGE = '[data-live-session-page]';

interface Turn {
  source: 'auto' | 'ask';
  askId?: string;
  suggestionText: string;
  transcriptAnchorSeq?: number;
  message?: string;
}

const screenshotDir = path.join(repoDir, 'docs', 'screenshots');
const run = promisify(execFile);

/** What the X clipboard of the program's display holds, read as another program would. */
async function xClipboard(halvern: Halvern): Promise<string> {
  const { stdout } = await run('xclip', ['-selection', 'clipboard', '-o'], { env: { ...process.env, DISPLAY: halvern.display.name } });
  return stdout;
}

/** The URLs the program handed the system browser (the test's stand-in logs them). */
function browserOpened(halvern: Halvern): string[] {
  return fs.existsSync(halvern.browserLog) ? fs.readFileSync(halvern.browserLog, 'utf8').split('\n').filter(Boolean) : [];
}

/** Shows the page in another theme and language, the way a returning user would find it after a restart. */
async function reloadAs(page: Page, scheme: 'light' | 'dark', lang: 'en' | 'el') {
  await page.evaluate(
    ([s, l]) => {
      localStorage.setItem('halvern-desktop-color-scheme', s);
      localStorage.setItem('halvern-lang', l);
    },
    [scheme, lang],
  );
  await reload(page);
}

/** A reload restarts the whole page (sign-in, streams, history); on a busy machine that takes a while. */
async function reload(page: Page) {
  await page.reload();
  await expect(page.locator(LIVE_PAGE)).toBeVisible({ timeout: 60_000 });
  await expect(page.locator('[data-chunk-seq]').first()).toBeVisible({ timeout: 60_000 });
}

test('a scripted call on the live page: lines, inline tips, questions, a reload and the end of the call', async ({
  halvern,
}) => {
  const { page, transcript, coaching } = await startPausedCall(halvern);
  const chunks = () => transcript.of('transcript.chunk') as Chunk[];
  const turns = (source: 'auto' | 'ask') => (coaching.of('coaching.turn') as Turn[]).filter((t) => t.source === source);

  await test.step('arrive from the live badge and wait for the conversation', async () => {
    await page.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
    await expect(page).toHaveURL(new RegExp(`/live/${MEETING}$`));
    await expect(page.getByText('Waiting for conversation')).toBeVisible();
    await expect(page.getByTestId('live-status')).toHaveText(/^(Live|Joined)$/);
    await expect(page.getByText('Orin is listening')).toBeVisible();
  });

  await test.step('lines arrive in order with each tip under the line that prompted it', async () => {
    await halvern.service.control('call/advance', { chunks: 14 });
    await expect.poll(() => chunks().length).toBe(14);
    await expect.poll(() => turns('auto').length).toBe(2);
    await expectTranscript(page, chunks());
    await expect(tipCount(page, 2)).toHaveText('02');
    const latest = turns('auto')[1];
    await expect(dockTipText(page)).toHaveText(latest.suggestionText);
    await expect(page.locator(`[data-chunk-seq="${latest.transcriptAnchorSeq}"]`).getByRole('note')).toContainText(
      latest.suggestionText,
    );
    // The dock steps back to the first tip and forward again to follow the latest.
    await page.getByRole('button', { name: 'Previous tip' }).click();
    await expect(page.getByText('Earlier tip')).toBeVisible();
    await expect(dockTipText(page)).toHaveText(turns('auto')[0].suggestionText);
    await page.getByRole('button', { name: 'Next tip' }).click();
    await expect(page.getByText('Latest tip')).toBeVisible();
  });

  await test.step('a suggested question from the dock gets its answer, rendered as Markdown', async () => {
    await page.getByRole('button', { name: 'What objection is this?' }).click();
    await expect(questionBox(page)).toHaveValue(
      'What objection is the buyer raising right now and how should I handle it?',
    );
    await questionBox(page).press('Enter');
    await expect(thread(page)).toBeVisible();
    await expect.poll(() => turns('ask').length).toBe(1);
    await expect(thread(page).locator('strong', { hasText: 'Integration risk.' })).toBeVisible();
    await expect(thread(page).getByRole('listitem')).toHaveCount(3);
    await expect(thread(page)).not.toContainText('**');
    await expect(thread(page).getByText('Generating…')).toHaveCount(0);
    await expect(questionBox(page)).toBeEnabled();
  });

  await test.step('a question the coach cannot answer ends as "(No response)"', async () => {
    await questionBox(page).fill('[no-answer] Are they ready to sign?');
    await questionBox(page).press('Enter');
    await expect(thread(page)).toContainText('(No response)');
    await expect(thread(page).getByText('Generating…')).toHaveCount(0);
    expect(coaching.of('coaching.interrupted').some((e: { askId?: string }) => e.askId)).toBe(true);
  });

  await test.step('axe finds nothing serious on the live tab, light or dark', async () => {
    await reloadAs(page, 'light', 'en');
    await expectTranscript(page, chunks());
    await expectAccessible(page, { schemes: ['light'] });
    if (process.env.HALVERN_SCREENSHOTS) await page.screenshot({ path: path.join(screenshotDir, 'live-tab-en-light.png') });
    await reloadAs(page, 'dark', 'en');
    await expectTranscript(page, chunks());
    await expectAccessible(page, { schemes: ['dark'] });
    if (process.env.HALVERN_SCREENSHOTS) {
      await page.screenshot({ path: path.join(screenshotDir, 'live-tab-en-dark.png') });
      await reloadAs(page, 'dark', 'el');
      await expect(page.getByText('Ζωντανή απομαγνητοφώνηση')).toBeVisible();
      await page.screenshot({ path: path.join(screenshotDir, 'live-tab-el-dark.png') });
      await reloadAs(page, 'light', 'el');
      await expect(page.getByText('Ζωντανή απομαγνητοφώνηση')).toBeVisible();
      await page.screenshot({ path: path.join(screenshotDir, 'live-tab-el-light.png') });
      await reloadAs(page, 'light', 'en');
    }
  });

  await test.step('a reload mid-call restores lines, tips and answers from history, each once', async () => {
    await reload(page);
    await expectTranscript(page, chunks());
    await expect(tipCount(page, 2)).toBeVisible();
    await expect(dockTipText(page)).toHaveText(turns('auto')[1].suggestionText);
    await page.getByRole('button', { name: 'Thread' }).click();
    const answer = 'Marcus is worried';
    await expect(thread(page)).toContainText(answer);
    const shown = await thread(page).evaluate((el, a) => (el.textContent ?? '').split(a).length - 1, answer);
    expect(shown).toBe(1);
    // The call goes on after the reload: the next lines join the restored ones.
    await halvern.service.control('call/advance', { chunks: 4 });
    await expect.poll(() => chunks().length).toBe(18);
    await expectTranscript(page, chunks());
  });

  await test.step('the call ends and the page moves to its post-call tab', async () => {
    await halvern.service.control('call/advance', { toEnd: true });
    await expect.poll(() => coaching.events.some((e) => e.event === 'session.ended')).toBe(true);
    await expect(page.getByTestId('live-status')).toHaveText('Ended');
    await expect(page.getByRole('radio', { name: 'Post Call Analysis' })).toBeChecked();
    await expect(page.getByRole('radio', { name: 'Live' })).toHaveCount(0);
    await expect(page).toHaveURL(new RegExp(`/live/${MEETING}$`));
    const elapsed = await page.getByRole('timer', { name: 'Session duration' }).textContent();
    await page.waitForTimeout(1500);
    await expect(page.getByRole('timer', { name: 'Session duration' })).toHaveText(elapsed!);
  });

  transcript.close();
  coaching.close();
});

test('the live call across screens: copying, a link, a failed question, and tips that came while away', async ({
  halvern,
}) => {
  await halvern.start();
  const page = await signIn(halvern);
  await halvern.service.control('call/start', { paused: true });
  const coaching = await serviceStream(halvern.service, COACHING_PATH);
  const turns = (source: 'auto' | 'ask') => (coaching.of('coaching.turn') as Turn[]).filter((t) => t.source === source);
  const shot = async (name: string) => {
    if (process.env.HALVERN_SCREENSHOTS) await page.screenshot({ path: path.join(screenshotDir, name) });
  };

  await page.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
  await expect(page).toHaveURL(new RegExp(`/live/${MEETING}$`));
  await halvern.service.control('call/advance', { chunks: 14 });
  await expect.poll(() => turns('auto').length, { timeout: 30_000 }).toBe(2);
  await expect(dockTipText(page)).toHaveText(turns('auto')[1].suggestionText);

  await test.step('"Copy" in the dock puts the tip on the desktop clipboard', async () => {
    const dockTip = dockTipText(page).locator('xpath=..');
    await dockTip.getByRole('button', { name: 'Copy' }).click();
    await expect(dockTip.getByRole('button', { name: 'Copied' })).toBeVisible();
    expect(await xClipboard(halvern)).toBe(turns('auto')[1].suggestionText);
  });

  await test.step('a question whose request fails stays with "Couldn\'t send — Try again", and the box stays ready', async () => {
    await halvern.service.control('fail', { path: `/live-session/${MEETING}/coaching/ask`, method: 'POST', status: 500 });
    await questionBox(page).fill('Who signs the contract on their side?');
    await questionBox(page).press('Enter');
    const failed = thread(page).getByRole('alert');
    await expect(failed).toHaveText("Couldn't send — Try again");
    await expect(thread(page)).toContainText('Who signs the contract on their side?');
    await expect(questionBox(page)).toBeFocused();
    await expect(questionBox(page)).toBeEnabled();
    await expectAccessible(page);
    await shot('live-question-send-failed.png');
    await failed.getByRole('button', { name: 'Try again' }).click();
    await expect(failed).toHaveCount(0);
    await expect.poll(() => turns('ask').length).toBe(1);
    await expect(thread(page).getByText('Generating…')).toHaveCount(0);
    await expect(thread(page)).toContainText('Who signs the contract on their side?');
  });

  await test.step('while an answer is on its way the box takes the next question, and a link in it opens in the browser', async () => {
    await questionBox(page).fill('Can I share the security overview with Marcus?');
    await questionBox(page).press('Enter');
    // Typing does not wait for the answer.
    await questionBox(page).pressSequentially('Thanks');
    await expect(questionBox(page)).toHaveValue('Thanks');
    const link = thread(page).getByRole('link', { name: 'security overview' });
    await expect(link).toBeVisible({ timeout: 30_000 });
    await questionBox(page).fill('');
    await shot('live-answer-with-link.png');
    await link.click();
    await expect.poll(() => browserOpened(halvern)).toContain('https://halvern.example/trust/soc2');
    await expect(page).toHaveURL(new RegExp(`/live/${MEETING}$`));
    await thread(page).getByRole('link', { name: 'integrations@halvern.example' }).click();
    await expect.poll(() => browserOpened(halvern)).toContain('mailto:integrations@halvern.example');
  });

  await test.step('tips that came while the seller was on Meetings are there on return, each once', async () => {
    await page.getByRole('link', { name: 'Meetings' }).click();
    await expect(page).toHaveURL(/\/sessions$/);
    for (let i = 0; i < 20 && turns('auto').length < 4; i++) await halvern.service.control('call/advance', { chunks: 1 });
    expect(turns('auto').length).toBe(4);
    await page.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
    await expect(page).toHaveURL(new RegExp(`/live/${MEETING}$`));
    await expect(tipCount(page, 4)).toHaveText('04', { timeout: 30_000 });
    await expect(dockTipText(page)).toHaveText(turns('auto')[3].suggestionText);
    const latest = turns('auto')[3] as Turn;
    await expect(page.locator(`[data-chunk-seq="${latest.transcriptAnchorSeq}"]`).getByRole('note')).toContainText(
      latest.suggestionText,
    );
    // The questions asked before leaving are back too, each once.
    await page.getByRole('button', { name: 'Thread' }).click();
    await expect(thread(page).getByText('Who signs the contract on their side?')).toHaveCount(1);
  });

  await test.step('after the call, its "Ask Orin" tab has the questions asked during it', async () => {
    await halvern.service.control('call/analysis-ready', {});
    await expect(page.getByRole('radio', { name: 'Post Call Analysis' })).toBeChecked({ timeout: 60_000 });
    await page.getByRole('tab', { name: /^Ask Orin$/ }).click();
    const asked = page.getByRole('region', { name: 'Questions about this call' });
    await expect(asked.getByText('Who signs the contract on their side?')).toHaveCount(1, { timeout: 30_000 });
    await expect(asked.getByText('Can I share the security overview with Marcus?')).toHaveCount(1);
    await shot('post-call-ask-after-the-call.png');
  });

  coaching.close();
});
