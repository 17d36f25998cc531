import type { Page } from '@playwright/test';
import { findAll, outline, textOf, type AtspiClient, type AxEvent, type AxNode } from '../support/atspi';
import { expect, test } from '../support/fixtures';
import type { Halvern } from '../support/halvern';
import { serviceStream } from '../support/service-stream';
import { signIn } from '../support/sign-in';

// What a screen reader on the Linux desktop gets: the program's accessible tree and events on the accessibility bus
// (AT-SPI) of a session bus that says an assistive technology is on, read with pyatspi the way Orca reads them.
// axe checks the pages from inside; this checks that the pages reach the desktop at all (issue 31: without the
// engine's switch each window's web document had no children). docs/accessibility.md has the findings.

const MEETING = 'evt_discovery_acme';
const COACHING_PATH = `/live-session/${MEETING}/stream/coaching`;

test.describe.configure({ timeout: 300_000 });

type Control = [role: string, name: string | RegExp];

const matches = (n: AxNode, [role, name]: Control) =>
  n.role === role && (typeof name === 'string' ? n.name === name : name.test(n.name));

/**
 * Waits until a window's web document that contains `anchor` is on the bus, and returns it. The engine fills the
 * tree in as the page draws, so a first read may be empty.
 */
async function documentWith(atspi: AtspiClient, anchor: Control): Promise<AxNode> {
  let last: AxNode | undefined;
  let doc: AxNode | undefined;
  await expect
    .poll(
      async () => {
        last = await atspi.tree();
        doc = last && findAll(last, (n) => n.role === 'document web').find((d) => findAll(d, (n) => matches(n, anchor)).length > 0);
        return doc !== undefined;
      },
      { timeout: 45_000, message: `a web document with ${anchor.join(' ')}` },
    )
    .toBe(true)
    .catch((error: Error) => {
      throw new Error(`${error.message}\n${outline(last)}`);
    });
  return doc!;
}

/** Opens the live call's widget from the main window, as the live page does. */
async function openWidget(main: Page) {
  if (!/\/live\//.test(main.url())) await main.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
  await main.evaluate(async (calendarEventId) => {
    await window.halvernHost.invoke('open_widget_window', { calendarEventId, width: 460, height: 240 });
  }, MEETING);
}

/** Opens the tray menu with the mouse, clicking again until it shows (the icon may not be in the tray yet). */
async function openTrayMenu(halvern: Halvern) {
  await expect
    .poll(
      async () => {
        if (await halvern.display.trayMenuOpen()) return true;
        await halvern.display.clickTrayIcon(3);
        return false;
      },
      { timeout: 30_000 },
    )
    .toBe(true);
}

/**
 * Every control is in the tree with its role and name, each named in the failure with the tree it was not in. The
 * engine fills the tree in as the page draws, so the document is read again until every control is there.
 */
async function expectControls(atspi: AtspiClient, anchor: Control, controls: Control[]): Promise<AxNode> {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const doc = await documentWith(atspi, anchor);
    const missing = controls.filter((c) => findAll(doc, (n) => matches(n, c)).length === 0);
    if (missing.length === 0 || Date.now() > deadline) {
      expect(missing.map(([role, name]) => `[${role}] ${String(name)}`), outline(doc)).toEqual([]);
      return doc;
    }
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

test('every screen reaches the accessibility bus with its controls’ roles and names', async ({ halvern }) => {
  halvern.withScreenReader = true;
  await halvern.start();
  const atspi = halvern.atspi();

  await test.step('the sign-in screen', async () => {
    const doc = await expectControls(atspi, ['push button', 'Sign in with Halvern'], [['heading', 'Welcome back']]);
    expect(doc.name).toBe('Sign in – Halvern');
  });

  const main = await signIn(halvern);

  await test.step('the meetings list', async () => {
    await expect(main.getByRole('table')).toBeVisible();
    const doc = await expectControls(atspi, ['heading', 'Meetings'], [
      ['link', 'Meetings'],
      // The toolkit's menu buttons (aria-haspopup="menu"): this engine hands them to AT-SPI as combo boxes.
      ['combo box', /Switch workspace$/],
      ['combo box', /Account and preferences$/],
      ['combo box', /^Status:/],
      ['text', 'Search meetings by title'],
      ['table column header', 'Meeting'],
      ['push button', 'Meeting'],
      ['check box', 'Select the meetings on this page'],
      ['push button', 'Open in floating widget'],
    ]);
    const table = findAll(doc, (n) => n.role === 'table')[0];
    expect(table, outline(doc)).toBeDefined();
    expect(textOf(table)).toContain('Discovery call — Acme Freight');
  });

  await test.step('the live page', async () => {
    await halvern.service.control('call/start', { paused: true });
    await main.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
    const doc = await expectControls(atspi, ['panel', 'Session view'], [
      ['push button', 'Back to sessions'],
      ['radio button', 'Live'],
      ['radio button', 'Summary'],
      ['label', 'LIVE TRANSCRIPT'],
      ['panel', 'Suggested questions'],
      ['push button', 'What should I ask next?'],
      ['text', 'Ask Orin'],
      ['push button', 'Send message'],
    ]);
  });

  await test.step('the widget', async () => {
    await openWidget(main);
    const doc = await expectControls(atspi, ['panel', 'Orin live coaching'], [
      ['push button', 'Close'],
      ['push button', 'Open in Halvern'],
      ['panel', 'Quick questions'],
      ['push button', 'Recap'],
      ['text', 'Ask Orin'],
      ['push button', 'Send message'],
    ]);
    // The main window's page stays on the bus beside it.
    const app = (await atspi.tree())!;
    expect(findAll(app, (n) => n.role === 'document web'), outline(app)).toHaveLength(2);
  });

  await test.step('the tray menu', async () => {
    // Qt keeps popups out of the application's children: a screen reader learns of the menu from its events, the
    // menu opening and each item as the keyboard reaches it.
    const listener = await atspi.listen();
    try {
      await openTrayMenu(halvern);
      await halvern.display.xdotool('key', 'Down');
      await expect
        .poll(() => listener.events().map((e) => `${e.type} [${e.role}] ${e.name}`), { timeout: 15_000 })
        .toEqual(expect.arrayContaining(['object:state-changed:showing [popup menu] ', 'focus: [menu item] Show Halvern']));
    } finally {
      await listener.stop();
    }
    await halvern.display.xdotool('key', 'Escape');
  });
});

// Qt WebEngine forwards to Qt's accessibility only focus, checked-state, value, text-selection and text events of
// the page (its BrowserAccessibilityManagerQt, up to the newest source read); a live region's change, a node added
// or a name changed reach no AT-SPI event, so Orca speaks nothing it was not focused on. The region's text is on
// the bus (the tree above), but nothing says it changed. No Qt WebEngine release is known to forward them; see
// docs/accessibility.md. The check stays for the engine that does.
test.skip('a finished tip reaches the accessibility bus as an announcement', async ({ halvern }) => {
  halvern.withScreenReader = true;
  await halvern.start();
  const main = await signIn(halvern);
  await halvern.service.control('call/start', { paused: true });
  const coaching = await serviceStream(halvern.service, COACHING_PATH);
  await openWidget(main);
  const atspi = halvern.atspi();
  await documentWith(atspi, ['panel', 'Orin live coaching']);
  const listener = await atspi.listen();
  try {
    await halvern.service.control('call/advance', { chunks: 14 });
    await expect.poll(() => coaching.of('coaching.turn').length, { timeout: 30_000 }).toBeGreaterThanOrEqual(1);
    const tip = (coaching.of('coaching.turn') as { suggestionText: string }[])[0].suggestionText;
    // The tip is in the widget's live region on the bus…
    await documentWith(atspi, ['label', tip]);
    // …and Orca speaks a live region's additions from these events (children added, text inserted, an announcement).
    const told = (e: AxEvent) => /children-changed:add|text-changed:insert|announcement/.test(e.type) && `${e.name} ${e.text}`.includes(tip);
    await expect.poll(() => listener.events().some(told), { timeout: 15_000 }).toBe(true);
  } finally {
    await listener.stop();
  }
});
