import { expect, test } from '../support/fixtures';
import { signIn } from '../support/sign-in';

test.describe('application frame', () => {
  test('switching workspace lands on the meetings and hides an open widget', async ({ halvern }) => {
    await halvern.start();
    const page = await signIn(halvern);
    await expect(page.getByRole('link', { name: 'Meetings' })).toBeVisible();

    await halvern.invoke('main', 'open_widget_window', { calendarEventId: 'abc' });
    await halvern.page('widget');
    expect(await halvern.invoke('widget', 'window|is_visible')).toEqual({ ok: true, value: true });

    await page.goto('app://localhost/live/abc');
    await page.getByRole('button', { name: 'Switch workspace' }).click();
    const other = page.getByRole('menuitemradio', { checked: false }).first();
    await other.click();
    await expect(page).toHaveURL(/\/sessions$/);
    await expect.poll(async () => (await halvern.invoke('widget', 'window|is_visible')).value).toBe(false);
  });

  test('choosing Ελληνικά switches the texts at once and survives a restart', async ({ halvern }) => {
    await halvern.start();
    let page = await signIn(halvern);
    await page.getByRole('button', { name: 'Account and preferences' }).click();
    await page.getByRole('menuitem', { name: /English/ }).click();
    await page.getByRole('menuitemradio', { name: /Ελληνικά/ }).click();
    await expect(page.getByRole('link', { name: 'Συσκέψεις' })).toBeVisible();

    await halvern.stop();
    await halvern.start();
    page = await halvern.page('main');
    await expect(page).toHaveURL(/\/sessions$/);
    await expect(page.getByRole('link', { name: 'Συσκέψεις' })).toBeVisible();
  });

  test('a deep link from a second start opens the live session in the main window', async ({ halvern }) => {
    await halvern.start();
    const page = await signIn(halvern);
    const second = await halvern.startSecond(['halvern://live/abc?tab=analysis']);
    expect(second.code).toBe(0);
    await expect(page).toHaveURL('app://localhost/live/abc?tab=analysis');

    // A link clicked while the program is not running starts it with the link, which it follows too.
    await halvern.stop();
    await halvern.start(['halvern://live/def']);
    await expect(await halvern.page('main')).toHaveURL('app://localhost/live/def');
  });

  test('a narrow window hides the navigation behind the burger until it is pressed', async ({ halvern }) => {
    await halvern.start();
    const page = await signIn(halvern);
    await page.setViewportSize({ width: 700, height: 700 });
    const meetings = page.getByRole('link', { name: 'Meetings' });
    await expect(meetings).toBeHidden();
    await page.getByRole('button', { name: 'Toggle sidebar' }).click();
    await expect(meetings).toBeVisible();
    await meetings.click();
    await expect(meetings).toBeHidden();
  });
});
