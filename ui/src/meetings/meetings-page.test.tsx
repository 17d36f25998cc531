import { MantineProvider } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import type { MeetingRow } from '../api';
import { theme } from '../theme';
import { authStore } from '../session';
import { activeSessionStore } from '../components';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { I18nProvider } from '../i18n';
import { type FetchCall, json, stubFetch, testQueryClient, text } from '../testing';
import { meeting } from './testing/fixtures';
import { MeetingsPage } from './meetings-page';

const HOUR = 3_600_000;
const ago = (ms: number) => new Date(Date.now() - ms).toISOString();

const ROWS: MeetingRow[] = [
  meeting({ botId: 'b-live', botStatus: 'recording', title: 'Renewal — Soylent', startAt: ago(0.2 * HOUR) }),
  meeting({ botId: 'b-next', botStatus: 'scheduled', title: 'Demo — Pied Piper', startAt: ago(-3 * HOUR) }),
  meeting({
    botId: 'b-globex',
    title: 'Product demo — Globex',
    startAt: ago(26 * HOUR),
    endAt: ago(25 * HOUR),
    hasRecording: true,
  }),
  meeting({ botId: 'b-initech', title: 'Follow-up — Initech', startAt: ago(76 * HOUR), endAt: ago(75 * HOUR) }),
  meeting({
    botId: 'b-wayne',
    botStatus: 'cancelled',
    cancelledReason: 'org_disabled',
    title: 'QBR — Wayne',
    startAt: ago(240 * HOUR),
  }),
  meeting({ botId: 'b-odd', botStatus: 'teleported' as never, title: null, startAt: 'not a date', meetingPlatform: 'webex' }),
];

let host: FakeHost;
let calls: FetchCall[];
let history: () => Response;
let remove: (body: unknown) => Response;
let credits: unknown;

function LocationProbe() {
  const location = useLocation();
  return (
    <output data-testid="location" data-state={JSON.stringify(location.state)}>
      {location.pathname + location.search}
    </output>
  );
}

function renderPage() {
  const queryClient = testQueryClient();
  render(
    <QueryClientProvider client={queryClient}>
      <MantineProvider theme={theme} env="test">
        <Notifications />
        <I18nProvider initialLanguage="en">
          <MemoryRouter initialEntries={['/sessions']}>
            <Routes>
              <Route path="/sessions" element={<MeetingsPage />} />
              <Route path="*" element={null} />
            </Routes>
            <LocationProbe />
          </MemoryRouter>
        </I18nProvider>
      </MantineProvider>
    </QueryClientProvider>,
  );
  return queryClient;
}

const location = () => screen.getByTestId('location');
const rowOf = (title: string) => screen.getByText(title).closest('tr') as HTMLElement;
const deleteCalls = () => calls.filter((c) => c.url.endsWith('/live-session/history/delete'));

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  sessionStorage.clear();
  localStorage.clear();
  host = installFakeHost({ windows: ['main'] });
  host.handle('open_widget_window', () => null);
  authStore.reset();
  authStore.setAccessToken('token');
  authStore.setWorkspaces([{ organizationId: 'org-1', name: 'Northwind', slug: null, roleTitle: 'Member' }], 'org-1');
  authStore.setBootstrapped();
  activeSessionStore.set({ activeCalendarEventId: null, sessionTitle: null });
  history = () => json({ sessions: ROWS });
  remove = () => json({ deleted: 1, skipped: 1 });
  credits = { eligible: true, reasons: [], isOrgAdmin: false };
  calls = stubFetch((call) => {
    const path = new URL(call.url).pathname;
    if (path === '/live-session/history') return history();
    if (path === '/live-session/history/delete') return remove(JSON.parse(call.body ?? 'null'));
    if (path === '/live-session/credits') return json(credits);
    if (path === '/live-session/active')
      return json({ active: { calendarEventId: 'evt_b-live', meetingTitle: null, botStatus: 'recording' } });
    return text('not here', 404);
  });
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

// A full table in jsdom renders slowly on a busy machine; the default 5 s is too tight for it.
describe('MeetingsPage', { timeout: 30_000 }, () => {
  it('lists every meeting with its state, counts each state and records the live meeting', async () => {
    renderPage();
    expect(await screen.findByText('Product demo — Globex')).toBeInTheDocument();
    expect(screen.getByText('6 total')).toBeInTheDocument();
    expect(screen.getByText('Showing 1 to 6 of 6 results')).toBeInTheDocument();
    // A cancellation because the team turned live sessions off says so; an unknown state shows its own name.
    // Its reason is a tooltip for the eye; the pill takes focus and carries the reason as its description.
    const turnedOff = within(rowOf('QBR — Wayne')).getByText('Turned off').parentElement as HTMLElement;
    expect(turnedOff).toHaveAttribute('tabindex', '0');
    expect(turnedOff).toHaveAccessibleDescription('Not recorded — live sessions are disabled for your team.');
    expect(within(rowOf('Untitled Meeting')).getByText('teleported')).toBeInTheDocument();
    expect(within(rowOf('Untitled Meeting')).getByText('webex')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: /Status:/ }));
    const items = (await screen.findAllByRole('menuitem')).map((i) => i.textContent);
    expect(items).toEqual(['All6', 'Live1', 'Scheduled1', 'Completed2', 'Cancelled1', 'teleported1']);

    await waitFor(() =>
      expect(activeSessionStore.get()).toEqual({ activeCalendarEventId: 'evt_b-live', sessionTitle: 'Live session' }),
    );
  });

  it('narrows by status and search, and a new search clears the selection', async () => {
    renderPage();
    await screen.findByText('Product demo — Globex');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select Product demo — Globex' }));
    expect(screen.getByText('1 selected')).toBeInTheDocument();
    // Some of the page, not all of it: the page's checkbox reads as mixed.
    expect(screen.getByRole('checkbox', { name: 'Select the meetings on this page' })).toBePartiallyChecked();

    fireEvent.change(screen.getByRole('textbox', { name: 'Search meetings by title' }), { target: { value: 'DEMO' } });
    await waitFor(() => expect(screen.getByText('Showing 1 to 2 of 2 results')).toBeInTheDocument());
    expect(screen.queryByText('1 selected')).not.toBeInTheDocument();
    // The page's checkbox takes the meetings the search left on the page, not those shown before it.
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select the meetings on this page' }));
    expect(screen.getByText('1 selected')).toBeInTheDocument();
    expect(screen.getByRole('checkbox', { name: 'Select Product demo — Globex' })).toBeChecked();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select the meetings on this page' }));
    expect(screen.queryByText('1 selected')).not.toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: /Status:/ }));
    fireEvent.click(await screen.findByRole('menuitem', { name: /Scheduled/ }));
    await waitFor(() => expect(screen.getByText('Showing 1 to 1 of 1 results')).toBeInTheDocument());
    expect(screen.getByText('Demo — Pied Piper')).toBeInTheDocument();
  });

  it('redraws a row whose meeting a poll changed while a search is on', async () => {
    const queryClient = renderPage();
    await screen.findByText('Product demo — Globex');
    fireEvent.change(screen.getByRole('textbox', { name: 'Search meetings by title' }), { target: { value: 'globex' } });
    await waitFor(() => expect(screen.getByText('Showing 1 to 1 of 1 results')).toBeInTheDocument());
    expect(within(rowOf('Product demo — Globex')).getByRole('button', { name: 'Recording' })).toBeInTheDocument();

    history = () =>
      json({ sessions: ROWS.map((r) => (r.botId === 'b-globex' ? { ...r, title: 'Product demo — Globex EMEA', hasRecording: false } : r)) });
    await act(() => queryClient.refetchQueries({ queryKey: ['live-session', 'history'] }));
    const row = (await screen.findByText('Product demo — Globex EMEA')).closest('tr') as HTMLElement;
    expect(within(row).queryByRole('button', { name: 'Recording' })).not.toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Search meetings by title' })).toHaveValue('globex');
  });

  // A meeting that comes onto the page is drawn over the line of one that left; it must read exactly as if drawn
  // afresh, and a line must never carry the keyboard focus over to another meeting.
  describe('lines handed from one meeting to another', () => {
    const search = (value: string) =>
      fireEvent.change(screen.getByRole('textbox', { name: 'Search meetings by title' }), { target: { value } });
    /**
     * Each row as markup with its attributes in order, without the line's own key and the live dot's beat (a clock),
     * and with generated ids numbered in order of appearance.
     */
    const drawn = () =>
      [...document.querySelectorAll('tbody tr')].map((tr) => {
        const ids = new Map<string, string>();
        const id = (value: string) =>
          value.replace(/:r[0-9a-z]+:|mantine-[0-9a-z]{6,}/g, (found) => {
            if (!ids.has(found)) ids.set(found, `id${ids.size}`);
            return ids.get(found) as string;
          });
        const markup = (node: Node): string => {
          if (!(node instanceof Element)) return node.textContent ?? '';
          const attributes = [...node.attributes]
            .filter((a) => a.name !== 'data-line' && a.name !== 'data-pulse')
            .map((a) => `${a.name}="${id(a.value)}"`)
            .sort();
          return `<${node.localName} ${attributes.join(' ')}>${[...node.childNodes].map(markup).join('')}</${node.localName}>`;
        };
        return markup(tr);
      });

    it.each([
      ['a recording, a live row and an untitled one give way', 'o', 'follow'],
      ['a turned-off pill and an unknown platform give way', 'wayne', 'soylent'],
      ['the other way round', 'soylent', 'QBR'],
      ['a page without a match, then one', 'nothing like it', 'demo'],
    ])('%s: the rows read as if drawn afresh', async (_why, first, then) => {
      renderPage();
      await screen.findByText('Product demo — Globex');
      search(then);
      await waitFor(() => expect(screen.queryByText('Showing 1 to 6 of 6 results')).not.toBeInTheDocument());
      const fresh = drawn();
      cleanup();

      renderPage();
      await screen.findByText('Product demo — Globex');
      search(first);
      await waitFor(() => expect(screen.queryByText('Showing 1 to 6 of 6 results')).not.toBeInTheDocument());
      search(then);
      await waitFor(() => expect(drawn()).toEqual(fresh));
    });

    it('keeps the focus on its meeting across a poll, and lets it go with a meeting that left', async () => {
      // Times on whole days around today, so that the group headings are the same at any hour.
      const day = (offset: number, hour: number) => {
        const d = new Date();
        return new Date(d.getFullYear(), d.getMonth(), d.getDate() + offset, hour).toISOString();
      };
      const past = (botId: string, title: string, offset: number, hour: number) =>
        meeting({ botId, title, startAt: day(offset, hour), endAt: day(offset, hour + 1) });
      const tomorrow = meeting({ botId: 'b-tomorrow', title: 'Demo — Pied Piper', botStatus: 'scheduled', startAt: day(1, 10) });
      const yesterday = past('b-globex', 'Product demo — Globex', -2, 10);
      const focused = past('b-initech', 'Follow-up — Initech', -4, 10);
      const older = past('b-wayne', 'QBR — Wayne', -10, 10);
      const undated = meeting({ botId: 'b-undated', title: 'Notes', startAt: null });
      history = () => json({ sessions: [tomorrow, yesterday, focused, older, undated] });
      const queryClient = renderPage();
      await screen.findByText('Follow-up — Initech');
      const poll = async (rows: MeetingRow[]) => {
        history = () => json({ sessions: rows });
        await act(() => queryClient.refetchQueries({ queryKey: ['live-session', 'history'] }));
      };
      const view = () => within(rowOf('Follow-up — Initech')).getByRole('button', { name: 'View' });
      view().focus();
      const focusedRow = rowOf('Follow-up — Initech');
      // A line taken out of the table and put back (moved) loses the focus in the browser.
      const takenOut: Node[] = [];
      const observer = new MutationObserver((records) => records.forEach((r) => takenOut.push(...r.removedNodes)));
      observer.observe(focusedRow.parentElement as HTMLElement, { childList: true });

      // A new meeting above, yesterday, and one gone from below: yesterday and two days ago now have headings, and
      // the focused meeting's day joins "Past". The focused row stays where it is, focused.
      const newer = past('b-newer', 'Kick-off — Hooli', -1, 15);
      await poll([tomorrow, newer, yesterday, focused, older]);
      await screen.findByText('Kick-off — Hooli');
      expect(view()).toHaveFocus();
      expect(rowOf('Follow-up — Initech')).toBe(focusedRow);
      expect(takenOut).not.toContain(focusedRow);
      observer.disconnect();

      // The focused meeting leaves as another comes in its place: the newcomer does not inherit the focused line.
      const other = past('b-other', 'Pricing — Stark', -4, 11);
      await poll([tomorrow, newer, yesterday, other, older]);
      await screen.findByText('Pricing — Stark');
      expect(screen.queryByText('Follow-up — Initech')).not.toBeInTheDocument();
      expect(rowOf('Pricing — Stark')).not.toContainElement(document.activeElement as HTMLElement);
    });
  });

  it('offers selection only for meetings that are over', async () => {
    renderPage();
    await screen.findByText('Product demo — Globex');
    expect(screen.getByRole('checkbox', { name: 'Select Renewal — Soylent' })).toBeDisabled();
    expect(screen.getByRole('checkbox', { name: 'Select Demo — Pied Piper' })).toBeDisabled();
    expect(screen.getByRole('checkbox', { name: 'Select Untitled Meeting' })).toBeDisabled();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select the meetings on this page' }));
    expect(screen.getByText('3 selected')).toBeInTheDocument();
  });

  it('deletes the selected past meetings, reports what was skipped and reads the list again', async () => {
    renderPage();
    await screen.findByText('Product demo — Globex');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select Product demo — Globex' }));
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select Follow-up — Initech' }));
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));

    const dialog = await screen.findByRole('dialog', { name: 'Delete meetings?' });
    expect(within(dialog).getByText('2 meetings will be removed from your history.')).toBeInTheDocument();
    const historyReads = calls.filter((c) => c.url.includes('/live-session/history?')).length;
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete permanently' }));

    expect(await screen.findByText('1 deleted, 1 could not be deleted')).toBeInTheDocument();
    expect(deleteCalls().map((c) => JSON.parse(c.body ?? ''))).toEqual([
      { organizationId: 'org-1', botIds: ['b-globex', 'b-initech'] },
    ]);
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(screen.queryByText(/selected$/)).not.toBeInTheDocument();
    await waitFor(() =>
      expect(calls.filter((c) => c.url.includes('/live-session/history?')).length).toBeGreaterThan(historyReads),
    );
  });

  it('gives focus back to Delete when the dialog is cancelled', async () => {
    renderPage();
    await screen.findByText('Product demo — Globex');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select Product demo — Globex' }));
    const deleteButton = screen.getByRole('button', { name: 'Delete' });
    deleteButton.focus();
    fireEvent.click(deleteButton);
    const dialog = await screen.findByRole('dialog', { name: 'Delete meetings?' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Delete' })).toHaveFocus());
  });

  it('keeps the dialog and the selection when the delete fails', async () => {
    remove = () => text('boom', 500);
    renderPage();
    await screen.findByText('Product demo — Globex');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select Product demo — Globex' }));
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    const dialog = await screen.findByRole('dialog', { name: 'Delete meetings?' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete permanently' }));

    expect(await screen.findByText('Could not delete meetings. Nothing was changed.')).toBeInTheDocument();
    expect(screen.getByRole('dialog', { name: 'Delete meetings?' })).toBeInTheDocument();
    expect(screen.getByText('1 selected')).toBeInTheDocument();
  });

  it('never sends a meeting that turned live after it was selected', async () => {
    const queryClient = renderPage();
    await screen.findByText('Product demo — Globex');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select Product demo — Globex' }));
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select Follow-up — Initech' }));
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    const dialog = await screen.findByRole('dialog', { name: 'Delete meetings?' });

    // The next poll says the bot went back into the Initech meeting while the dialog was open.
    history = () =>
      json({ sessions: ROWS.map((r) => (r.botId === 'b-initech' ? { ...r, botStatus: 'recording' } : r)) });
    await act(() => queryClient.refetchQueries({ queryKey: ['live-session', 'history'] }));
    expect(await within(dialog).findByText('1 meeting will be removed from your history.')).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete permanently' }));
    await waitFor(() => expect(deleteCalls()).toHaveLength(1));
    expect(JSON.parse(deleteCalls()[0].body ?? '')).toEqual({ organizationId: 'org-1', botIds: ['b-globex'] });
  });

  it.each([
    ['a failed read says so in words', () => text('upstream down', 500), /didn't answer as expected/],
    ['an unreachable service says to check the connection', () => {
        throw new TypeError('Failed to fetch');
      }, /Check your internet connection/],
    ['an empty history', () => json({ sessions: [] }), /No meetings yet/],
    ['a response without sessions', () => json({}), /No meetings yet/],
  ])('%s', async (_why, response, expected) => {
    history = response;
    renderPage();
    expect(await screen.findByText(expected)).toBeInTheDocument();
    expect(screen.queryByRole('table')).not.toBeInTheDocument();
    // Never the raw status line or the service's own text.
    expect(screen.queryByText(/API 500|upstream down|Failed to fetch/)).not.toBeInTheDocument();
  });

  it('reads the list again from its failure state', async () => {
    history = () => text('upstream down', 500);
    renderPage();
    expect(await screen.findByText('Failed to load meetings.')).toHaveAttribute('role', 'alert');
    history = () => json({ sessions: ROWS });
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Product demo — Globex')).toBeInTheDocument();
  });

  it.each([
    ['Open Live', 'Renewal — Soylent', '/live/evt_b-live', 'recording'],
    ['View', 'Follow-up — Initech', '/live/evt_b-initech', 'ended'],
    ['Recording', 'Product demo — Globex', '/live/evt_b-globex?tab=analysis', 'ended'],
  ])('"%s" on %s opens %s with the row for the live page', async (button, title, path, botStatus) => {
    renderPage();
    await screen.findByText(title);
    fireEvent.click(within(rowOf(title)).getByRole('button', { name: button }));
    expect(location()).toHaveTextContent(path);
    expect(JSON.parse(location().dataset.state ?? '')).toMatchObject({ botStatus, title });
  });

  it('marks the widget button busy until the widget says it is ready', async () => {
    localStorage.setItem('widget-expanded-size', JSON.stringify({ w: 500, h: 300, manualH: true }));
    renderPage();
    await screen.findByText('Renewal — Soylent');
    const button = within(rowOf('Renewal — Soylent')).getByRole('button', { name: 'Open in floating widget' });
    fireEvent.click(button);
    await waitFor(() =>
      expect(host.callsTo('open_widget_window')).toEqual([{ calendarEventId: 'evt_b-live', width: 500, height: 300 }]),
    );
    expect(button).toHaveAttribute('data-loading', 'true');
    expect(button).toHaveAttribute('aria-busy', 'true');
    expect(button).toBeDisabled();
    act(() => host.emit('widget:ready', null));
    await waitFor(() => expect(button).not.toHaveAttribute('data-loading'));
    expect(button).not.toHaveAttribute('aria-busy');
    expect(button).toBeEnabled();
  });

  it('stops the widget button spinner at once when the widget cannot be opened', async () => {
    host.handle('open_widget_window', () => {
      throw new Error('no display');
    });
    renderPage();
    await screen.findByText('Renewal — Soylent');
    const button = within(rowOf('Renewal — Soylent')).getByRole('button', { name: 'Open in floating widget' });
    fireEvent.click(button);
    await waitFor(() => expect(host.callsTo('open_widget_window')).toHaveLength(1));
    await waitFor(() => expect(button).not.toHaveAttribute('data-loading'));
  });

  it('explains why coaching is unavailable until dismissed for the workspace', async () => {
    credits = { eligible: false, reasons: ['no_team_config', 'no_calendar_connection'], isOrgAdmin: false };
    renderPage();
    expect(await screen.findByText('Coaching unavailable')).toBeInTheDocument();
    expect(screen.getByText(/Ask your organization admin/)).toBeInTheDocument();
    expect(screen.getByText(/Connect your calendar/)).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByText('Coaching unavailable')).not.toBeInTheDocument();
    expect(sessionStorage.getItem('coachingBlockedAlert:org-1')).toBe('1');
  });
});
