import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page } from '@playwright/test';
import { expectAccessible, setColorScheme } from '../support/axe';
import { expect, test } from '../support/fixtures';
import type { Halvern } from '../support/halvern';
import { repoDir } from '../support/paths';
import { serviceStream } from '../support/service-stream';
import { signIn } from '../support/sign-in';

// The widget window beside the demo service's scripted call, on a display with a compositor (so the glass look is
// real): it opens from the main window, follows the call, answers a quick question, shrinks to the pill and back,
// moves and resizes natively, remembers the size across a reopen, switches looks, and passes axe.

const MEETING = 'evt_discovery_acme';
const TITLE = 'Discovery call — Acme Freight';
const COACHING_PATH = `/live-session/${MEETING}/stream/coaching`;
const screenshotDir = path.join(repoDir, 'docs', 'screenshots');
const run = promisify(execFile);

test.describe.configure({ timeout: 360_000 });

interface Turn {
  source: 'auto' | 'ask';
  suggestionText: string;
}

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Opens the widget the way a seller does: "Open in floating widget" on the meeting's row of the list. The main window
 * is left on the list.
 */
async function openWidget(main: Page) {
  if (!/\/sessions$/.test(main.url())) await main.goto(main.url().replace(/\/(live|sessions)\b.*$/, '/sessions'));
  const row = main.getByRole('table').getByRole('row').filter({ hasText: TITLE });
  await row.getByRole('button', { name: 'Open in floating widget' }).click({ timeout: 40_000 });
}

/** The desktop's work area (_NET_WORKAREA of the window manager): the screen without panels and docks. */
async function workArea(halvern: Halvern): Promise<Rect> {
  const { stdout } = await run('xprop', ['-root', '_NET_WORKAREA'], { env: { ...process.env, DISPLAY: halvern.display.name } });
  const [x, y, width, height] = stdout.split('=')[1].split(',').map((n) => Number(n.trim()));
  return { x, y, width, height };
}

/** The widget window's frame on the screen (it has no decorations, so inner and outer are the same). */
async function frame(halvern: Halvern): Promise<Rect> {
  const position = (await halvern.invoke('widget', 'window|outer_position')) as { ok: boolean; value: { x: number; y: number } };
  const size = (await halvern.invoke('widget', 'window|inner_size')) as { ok: boolean; value: { width: number; height: number } };
  return { ...position.value, ...size.value };
}

async function settled(halvern: Halvern, check: (r: Rect) => boolean, what: string, timeout = 20_000): Promise<Rect> {
  let last: Rect = { x: 0, y: 0, width: 0, height: 0 };
  await expect
    .poll(async () => check((last = await frame(halvern))), { message: what, timeout })
    .toBe(true)
    .catch((error: Error) => {
      throw new Error(`${error.message}\nlast frame: ${JSON.stringify(last)}`);
    });
  return last;
}

/** Qt's line for each window move or resize it hands to the window manager (with its input log switched on). */
const HANDED_OVER = /triggered system move or resize via sending _NET_WM_MOVERESIZE/g;

/**
 * Presses the left button at a screen point, moves in steps and releases, like a hand on the mouse. The page hands
 * the press to the window manager through the host; the pointer starts moving once the program has done so (its
 * input log says when), so a press that does not start the gesture fails the caller's check instead of being hidden
 * by a second drag.
 */
async function drag(halvern: Halvern, from: { x: number; y: number }, by: { dx: number; dy: number }) {
  const x = halvern.display;
  const handedOver = () => (halvern.stderr.match(HANDED_OVER) ?? []).length;
  const before = handedOver();
  await x.xdotool('mousemove', String(from.x), String(from.y));
  await x.xdotool('mousedown', '1');
  try {
    await expect.poll(handedOver, { message: 'the program handed the press to the window manager', timeout: 15_000 }).toBe(before + 1);
    for (let i = 1; i <= 6; i++) {
      await x.xdotool('mousemove', String(Math.round(from.x + (by.dx * i) / 6)), String(Math.round(from.y + (by.dy * i) / 6)));
      await new Promise((r) => setTimeout(r, 60));
    }
  } finally {
    await x.xdotool('mouseup', '1');
  }
}

/** The screen around the widget, with some of the main window behind it. */
async function shoot(halvern: Halvern, widget: Page, name: string) {
  if (!process.env.HALVERN_SCREENSHOTS) return;
  const r0 = await frame(halvern);
  await widget.mouse.move(12, Math.round(r0.height / 2)); // no tooltip left open by the last click
  await new Promise((r) => setTimeout(r, 300));
  await widget.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await new Promise((r) => setTimeout(r, 400)); // the compositor's next frame
  const r = await frame(halvern);
  const margin = 24;
  halvern.display.screenshot(path.join(screenshotDir, name), {
    x: Math.max(0, r.x - margin),
    y: Math.max(0, r.y - margin),
    width: r.width + 2 * margin,
    height: r.height + 2 * margin,
  });
}

/**
 * Covers the main window's page with a busy picture, the stand-in for the video a widget floats over: blocks of
 * black, white and saturated colour beside smooth gradients, like a frame of a call with a bright window behind
 * someone. Returns what takes it away again.
 */
async function coverWithPicture(main: Page): Promise<() => Promise<void>> {
  await main.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.id = 'stand-in-picture';
    canvas.width = window.innerWidth;
    canvas.height = window.innerHeight;
    canvas.style.cssText = 'position:fixed;inset:0;z-index:2147483647;pointer-events:none';
    const g = canvas.getContext('2d')!;
    const colours = ['#000000', '#ffffff', '#e61e1e', '#28c83c', '#1428dc', '#fae628', '#e0ac8c', '#808080'];
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    for (let y = 0; y < canvas.height; y += 14) {
      for (let x = 0; x < canvas.width; x += 14) {
        g.fillStyle = colours[Math.floor(next() * colours.length)];
        g.fillRect(x, y, 14, 14);
      }
    }
    const sky = g.createLinearGradient(0, 0, canvas.width, canvas.height);
    sky.addColorStop(0, '#ffffff');
    sky.addColorStop(0.5, '#3a6ea5');
    sky.addColorStop(1, '#000000');
    g.fillStyle = sky;
    for (let x = 0; x < canvas.width; x += 120) g.fillRect(x, 0, 40, canvas.height);
    document.body.append(canvas);
  });
  return () => main.evaluate(() => document.getElementById('stand-in-picture')?.remove());
}

interface TextRun {
  text: string;
  colour: [number, number, number, number];
  rects: Rect[];
}

function luminance(r: number, g: number, b: number): number {
  const [lr, lg, lb] = [r, g, b].map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
}

/**
 * The texts of the widget whose contrast with what is on the screen right under them falls below 4.5:1. The texts
 * are made transparent for one frame, so the screen shows exactly the surface behind each one (the widget's tint
 * and its cards over whatever window lies beneath); every pixel under a text is compared with the text's colour
 * drawn over it.
 */
async function illegibleTexts(halvern: Halvern, widget: Page): Promise<string[]> {
  const runs = await widget.evaluate(() => {
    const out: { text: string; colour: [number, number, number, number]; rects: { x: number; y: number; width: number; height: number }[] }[] = [];
    const walker = document.createTreeWalker(document.querySelector('main')!, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent?.trim() ?? '';
      const parent = node.parentElement;
      if (!text || !parent) continue;
      const style = getComputedStyle(parent);
      if (style.visibility !== 'visible') continue;
      const m = /rgba?\(([^)]+)\)/.exec(style.color);
      if (!m) continue;
      const [r, g, b, a = 1] = m[1].split(',').map(Number);
      let opacity = a;
      for (let el: Element | null = parent; el; el = el.parentElement) opacity *= Number(getComputedStyle(el).opacity);
      const range = document.createRange();
      range.selectNodeContents(node);
      const rects = [...range.getClientRects()]
        .map((q) => ({ x: Math.ceil(q.left) + 1, y: Math.ceil(q.top) + 1, width: Math.floor(q.width) - 2, height: Math.floor(q.height) - 2 }))
        .filter((q) => q.width > 2 && q.height > 2 && q.x >= 0 && q.y >= 0 && q.x + q.width <= innerWidth && q.y + q.height <= innerHeight)
        // Only what is on top there: not text scrolled out of its box or under another layer.
        .filter((q) => {
          const hit = document.elementFromPoint(q.x + q.width / 2, q.y + q.height / 2);
          return !!hit && (parent.contains(hit) || hit.contains(parent));
        });
      if (rects.length) out.push({ text, colour: [r, g, b, opacity], rects });
    }
    const hide = document.createElement('style');
    hide.id = 'texts-hidden';
    hide.textContent = '* { color: transparent !important; -webkit-text-fill-color: transparent !important; text-shadow: none !important; }';
    document.head.append(hide);
    return out;
  });
  await widget.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await new Promise((r) => setTimeout(r, 600)); // the compositor's next frame
  const at = await frame(halvern);
  const screen = halvern.display.pixels(at);
  await widget.evaluate(() => document.getElementById('texts-hidden')?.remove());
  const failures: string[] = [];
  for (const run of runs as TextRun[]) {
    const [tr, tg, tb, ta] = run.colour;
    let worst = Infinity;
    for (const q of run.rects) {
      for (let y = q.y; y < q.y + q.height; y++) {
        for (let x = q.x; x < q.x + q.width; x++) {
          const i = (y * screen.width + x) * 3;
          const [br, bg, bb] = [screen.rgb[i], screen.rgb[i + 1], screen.rgb[i + 2]];
          const fore = luminance(tr * ta + br * (1 - ta), tg * ta + bg * (1 - ta), tb * ta + bb * (1 - ta));
          const back = luminance(br, bg, bb);
          worst = Math.min(worst, (Math.max(fore, back) + 0.05) / (Math.min(fore, back) + 0.05));
        }
      }
    }
    if (worst < 4.5) failures.push(`"${run.text.slice(0, 40)}": ${worst.toFixed(2)}`);
  }
  return failures;
}

test('the widget beside a scripted call', async ({ halvern }) => {
  await halvern.display.startCompositor();
  // Qt says in its input log when it hands a press to the window manager: the drags wait for that.
  halvern.extraEnv.QT_LOGGING_RULES = 'qt.qpa.input.devices.debug=true';
  await halvern.start();
  const main = await signIn(halvern);
  await halvern.service.control('call/start', { paused: true });
  const coaching = await serviceStream(halvern.service, COACHING_PATH);
  const turns = (source: 'auto' | 'ask') => (coaching.of('coaching.turn') as Turn[]).filter((t) => t.source === source);

  let widget: Page;
  await test.step('opens from the list in the top-right corner of the work area, and listens', async () => {
    const ready = await halvern.recordEvents('main', 'widget:ready');
    await openWidget(main);
    widget = await halvern.page('widget');
    await expect(widget.getByRole('main', { name: 'Orin live coaching' })).toBeVisible();
    // The window manager's work area leaves out the tray host's dock along the bottom; the corner is 16 px in.
    const area = await workArea(halvern);
    await settled(halvern, (r) => r.x + r.width === area.x + area.width - 16 && r.y === area.y + 16, `top right of ${JSON.stringify(area)}`);
    await main.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
    await expect(main).toHaveURL(new RegExp(`/live/${MEETING}$`));
    await expect(widget.getByText('Listening...')).toBeVisible({ timeout: 30_000 });
    await expect.poll(ready).toHaveLength(1);
    expect(await halvern.invoke('widget', 'window|is_composited')).toEqual({ ok: true, value: true });
    await expect(widget.locator('main')).toHaveAttribute('data-widget-mode', 'glass');
  });

  await test.step('the call’s tips and buyers arrive', async () => {
    await halvern.service.control('call/advance', { chunks: 14 });
    await expect.poll(() => turns('auto').length, { timeout: 30_000 }).toBeGreaterThanOrEqual(2);
    const latest = turns('auto').at(-1)!;
    await expect(widget.getByRole('article', { name: 'Orin tip' })).toContainText(latest.suggestionText, { timeout: 20_000 });
    const buyers = widget.getByRole('region', { name: "Who's on" });
    await expect(buyers).toBeVisible({ timeout: 20_000 });
    await expect(buyers.getByRole('listitem').first()).toBeVisible();
  });

  await test.step('a quick action gets its answer', async () => {
    await widget.getByRole('button', { name: 'Recap' }).click();
    const question = widget.locator('[data-widget-question]').filter({ hasText: "What's happened in this call so far?" });
    await expect(question).toBeVisible();
    await expect(question.getByText('Orin', { exact: true })).toBeVisible({ timeout: 30_000 });
    await expect(question.getByText('Thinking…')).toHaveCount(0);
  });

  await test.step('"Copy" on the answer puts it on the desktop clipboard', async () => {
    const question = widget.locator('[data-widget-question]').filter({ hasText: "What's happened in this call so far?" });
    await question.getByRole('button', { name: 'Copy' }).click();
    await expect(question.getByRole('button', { name: 'Copied' })).toBeVisible();
    const answer = turns('ask').at(-1)!.suggestionText.replace(/\s*\{"conversationEnded": false\}\s*$/, '');
    const { stdout } = await run('xclip', ['-selection', 'clipboard', '-o'], { env: { ...process.env, DISPLAY: halvern.display.name } });
    expect(stdout).toBe(answer);
  });

  let expanded: Rect;
  await test.step('shrinks to the pill, counts what arrives, and comes back', async () => {
    expanded = await frame(halvern);
    // A question half typed is still there after Hide and expand.
    await widget.getByRole('textbox', { name: 'Ask Orin' }).fill('What about pricing');
    await widget.getByRole('button', { name: 'Hide' }).click();
    await settled(halvern, (r) => r.width === 180 && r.height === 50, 'the pill is 180 × 50');
    const before = turns('auto').length + turns('ask').length;
    await halvern.service.control('call/advance', { chunks: 10 });
    await expect.poll(() => turns('auto').length + turns('ask').length, { timeout: 30_000 }).toBeGreaterThan(before);
    const ask = widget.getByRole('button', { name: /^Ask, \d+ new items?$/ });
    await expect(ask).toBeVisible({ timeout: 20_000 });
    await setColorScheme(widget, 'dark');
    await shoot(halvern, widget, 'widget-pill-glass-dark.png');
    // Keyboard focus on the pill shows the newest tip's first words in place of "Ask".
    await ask.focus();
    await expect(ask).toHaveAttribute('data-widget-peeking', 'true');
    await expect(widget.locator('[data-widget-peek]')).not.toBeEmpty();
    if (process.env.HALVERN_SCREENSHOTS) {
      await widget.screenshot({ path: path.join(screenshotDir, 'widget-pill-peek-dark.png') });
    }
    await expectAccessible(widget, { schemes: ['dark'] });
    await ask.click();
    await settled(halvern, (r) => r.width === expanded.width && r.height >= expanded.height, `expanded again (was ${JSON.stringify(expanded)})`);
    await expect(widget.getByRole('button', { name: 'Hide' })).toBeVisible();
    await expect(widget.getByRole('textbox', { name: 'Ask Orin' })).toHaveValue('What about pricing');
    await widget.getByRole('textbox', { name: 'Ask Orin' }).fill('');
    await widget.getByRole('button', { name: 'Hide' }).click();
    await expect(widget.getByRole('button', { name: 'Ask', exact: true })).toBeVisible(); // the count was cleared
    await widget.getByRole('button', { name: 'Ask', exact: true }).click();
    await settled(halvern, (r) => r.width === expanded.width, 'expanded again');
  });

  let moved: Rect;
  await test.step('a native drag on the top bar moves the window', async () => {
    const before = await frame(halvern);
    const start = { x: before.x + 80, y: before.y + 25 };
    const by = { dx: -300, dy: 90 };
    await drag(halvern, start, by);
    moved = await settled(
      halvern,
      (r) => Math.abs(r.x - before.x - by.dx) <= 2 && Math.abs(r.y - before.y - by.dy) <= 2,
      'moved by the drag',
    );
  });

  await test.step('its place and a resize of the bottom edge are remembered across a close and reopen', async () => {
    const before = moved;
    await drag(halvern, { x: before.x + Math.round(before.width / 2), y: before.y + before.height - 3 }, { dx: 0, dy: 80 });
    const resized = await settled(halvern, (r) => r.height >= before.height + 60 && r.x === before.x && r.y === before.y, 'taller after the drag');
    await expect
      .poll(() => widget.evaluate(() => JSON.parse(localStorage.getItem('widget-expanded-size') ?? 'null')), { timeout: 10_000 })
      .toEqual({ w: resized.width, h: resized.height, manualH: true });
    const close = async () => {
      // The click closes the page it is on: Playwright may find the page gone before it finishes the click.
      await widget
        .getByRole('button', { name: 'Close' })
        .click()
        .catch((error: unknown) => {
          if (!widget.isClosed()) throw error;
        });
      await expect.poll(() => halvern.hasPage('widget'), { timeout: 20_000 }).toBe(false);
    };
    await close();
    await openWidget(main);
    widget = await halvern.page('widget');
    await expect(widget.getByRole('main', { name: 'Orin live coaching' })).toBeVisible();
    await settled(halvern, (r) => JSON.stringify(r) === JSON.stringify(resized), `reopened where and as large as it was: ${JSON.stringify(resized)}`);

    // Left hanging over the screen's right edge, it comes back wholly inside the work area.
    const area = await workArea(halvern);
    await halvern.invoke('widget', 'window|set_position', { x: area.x + area.width - 100, y: resized.y });
    await settled(halvern, (r) => r.x === area.x + area.width - 100, 'over the edge');
    await close();
    await openWidget(main);
    widget = await halvern.page('widget');
    await expect(widget.getByRole('main', { name: 'Orin live coaching' })).toBeVisible();
    await settled(
      halvern,
      (r) => r.x + r.width === area.x + area.width && r.y === resized.y && r.width === resized.width,
      `back inside ${JSON.stringify(area)}`,
    );
  });

  await test.step('glass text keeps 4.5:1 over a busy picture', async () => {
    await expect(widget.getByRole('article', { name: 'Orin tip' })).toBeVisible({ timeout: 30_000 });
    const behind = (await halvern.invoke('main', 'window|outer_position')) as { value: { x: number; y: number } };
    await halvern.invoke('widget', 'window|set_position', { x: behind.value.x + 520, y: behind.value.y + 120 });
    const uncover = await coverWithPicture(main);
    for (const scheme of ['light', 'dark'] as const) {
      await setColorScheme(widget, scheme);
      expect(await illegibleTexts(halvern, widget), `${scheme} glass over the picture`).toEqual([]);
      await shoot(halvern, widget, `widget-glass-${scheme}-over-picture.png`);
    }
    await uncover();
  });

  await test.step('glass and normal switch at once; axe passes in both, light and dark', async () => {
    await expect(widget.getByRole('article', { name: 'Orin tip' })).toBeVisible({ timeout: 30_000 });
    // Over the main window's live page, so the pictures show what glass does to what is behind it.
    const behind = (await halvern.invoke('main', 'window|outer_position')) as { value: { x: number; y: number } };
    await halvern.invoke('widget', 'window|set_position', { x: behind.value.x + 520, y: behind.value.y + 120 });
    await setColorScheme(widget, 'light');
    const root = widget.locator('main');
    const background = () => root.evaluate((el) => getComputedStyle(el).backgroundColor);
    await expectAccessible(widget, { schemes: ['dark', 'light'] });
    await shoot(halvern, widget, 'widget-glass-light.png');
    await setColorScheme(widget, 'dark');
    await shoot(halvern, widget, 'widget-glass-dark.png');
    const glass = await background();
    await widget.getByRole('button', { name: 'Switch to normal view' }).click();
    await expect(root).toHaveAttribute('data-widget-mode', 'normal');
    expect(await background()).not.toBe(glass);
    await expectAccessible(widget, { schemes: ['light', 'dark'] });
    await shoot(halvern, widget, 'widget-normal-dark.png');
    await setColorScheme(widget, 'light');
    await shoot(halvern, widget, 'widget-normal-light.png');
    await widget.getByRole('button', { name: 'Switch to glass view' }).click();
    await expect(root).toHaveAttribute('data-widget-mode', 'glass');
    await widget.getByRole('button', { name: 'Hide' }).click();
    await settled(halvern, (r) => r.width === 180 && r.height === 50, 'the pill again');
    await shoot(halvern, widget, 'widget-pill-glass-light.png');
    await widget.getByRole('button', { name: 'Ask', exact: true }).click();
    await settled(halvern, (r) => r.width > 180, 'expanded');
  });

  await test.step('“Open in Halvern” brings the main window to the live page', async () => {
    await main.goto(main.url().replace(/\/live\/.*/, '/sessions'));
    await expect(main).toHaveURL(/\/sessions$/);
    // The frame listens for the widget's request once it is drawn (its code loads after the reload).
    await expect(main.getByRole('heading', { level: 1 })).toBeVisible();
    await widget.getByRole('button', { name: 'Open in Halvern' }).click();
    await expect(main).toHaveURL(new RegExp(`/live/${MEETING}`), { timeout: 20_000 });
  });

  await test.step('in Greek the quick questions all show whole, in one typeface', async () => {
    await widget.evaluate(() => localStorage.setItem('halvern-lang', 'el'));
    await widget.reload();
    await expect(widget.getByText('Συμβουλή του Orin')).toBeVisible({ timeout: 30_000 });
    const row = widget.getByRole('group', { name: 'Γρήγορες ερωτήσεις' });
    await expect(row.getByRole('button')).toHaveCount(4);
    const fit = await row.evaluate((group) => ({
      sideways: group.scrollWidth - group.clientWidth,
      cut: [...group.querySelectorAll('button')].filter((b) => b.scrollWidth > b.clientWidth).map((b) => b.textContent),
      offScreen: [...group.querySelectorAll('button')].filter((b) => b.getBoundingClientRect().right > innerWidth).map((b) => b.textContent),
      // A Greek line with a Latin name ("Συμβουλή του Orin") is set in one family, not switched mid-line.
      font: getComputedStyle(document.body).fontFamily.split(',')[0].replace(/["']/g, '').trim(),
    }));
    expect(fit).toEqual({ sideways: 0, cut: [], offScreen: [], font: 'Manrope' });
    await shoot(halvern, widget, 'widget-glass-light-el.png');
  });
});
