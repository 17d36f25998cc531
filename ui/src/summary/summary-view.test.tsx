import { Notifications, notifications } from '@mantine/notifications';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost, type FakeHost } from '../host/testing';
import { authStore, sessionRecords } from '../session';
import { setSessionToken } from '../session/testing';
import { deferred, json, stubFetch, text } from '../testing';
import { renderWithProviders } from '../testing';
import type { Summary } from './logic/types';
import type { SharingContext } from './share-api';
import { ShareDialog } from './share-dialog';
import { SummaryView } from './summary-view';

const SUMMARY: Summary = {
  status: 'completed',
  recap: {
    overview: 'Discovery call with Acme.',
    keyTakeaways: ['Penalties of $40,000'],
    actionItems: [{ text: 'Send the SOC 2 report', owner: 'Demo Rep', due: 'Today' }],
    nextSteps: [],
  },
  intelligence: {
    sections: [{ title: 'Call Summary', items: ['dup'] }, { title: 'MEDDPICC', items: ['m1', 'm2', 'm3', 'm4', 'm5', 'm6', 'm7'] }],
    objections: [{ title: 'Integration', text: 'Custom TMS', handling: 'Read-only pilot' }],
    risks: ['No economic buyer'],
  },
};

const OPTIONS = {
  meeting: { title: 'Acme discovery', endedAtLabel: 'today at 10:30' },
  teammates: [
    { email: 'kim@halvern.example', userId: 'u-kim', name: 'Kim Lee', roleTitle: 'AE', receivedAt: '2026-03-05T10:00:00Z' },
  ],
  externalAttendees: [{ email: 'priya@acme.example', name: 'Priya', wasOnCall: true }],
  sections: [
    { key: 'overview', label: 'Overview', itemCount: null, internalOnly: false, preview: 'Discovery call' },
    { key: 'risks', label: 'Risks', itemCount: 1, internalOnly: true, preview: 'No economic buyer' },
    { key: 'custom-0', label: 'MEDDPICC', itemCount: 7, internalOnly: false, preview: 'm1' },
  ],
};

const sharing = (): SharingContext => ({
  calendarEventId: 'evt:1',
  organizationId: 'org-1',
});

let host: FakeHost;

function click(element: HTMLElement) {
  fireEvent.click(element);
}

/** Put `value` in a field and, when asked, press Enter in it. */
function type(element: HTMLElement, value: string, enter = false) {
  fireEvent.change(element, { target: { value } });
  if (enter) fireEvent.keyDown(element, { key: 'Enter' });
}

beforeEach(() => {
  sessionRecords.forgetCredentialStoreState();
  host = installFakeHost({ credentialStore: false });
  host.seedFile('session-127-0-0-1-4010.json', {
    session: { deviceToken: 'device-1', deviceTokenApiUrl: 'http://127.0.0.1:4010', userId: 'user-1' },
  });
  authStore.reset();
  setSessionToken('token');
  // The toast store is page-wide: a toast from an earlier test must not answer for this one.
  notifications.clean();
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function renderView(summary: Summary, context: SharingContext | null = null) {
  return renderWithProviders(
    <>
      <Notifications />
      <SummaryView summary={summary} sharing={context} />
    </>,
  );
}

describe('SummaryView', () => {
  it.each<[string, Summary, string]>([
    ['a summary still being written', { recap: null, intelligence: null, status: 'pending' }, 'Writing the summary'],
    ['no summary at all', { recap: null, intelligence: null, status: null }, 'No summary for this call'],
    ['a failed summary', { recap: null, intelligence: null, status: 'failed' }, 'No summary for this call'],
  ])('shows %s as a card of its own', (_why, summary, heading) => {
    renderView(summary);
    expect(screen.getByRole('heading', { name: heading })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Copy summary' })).toBeNull();
  });

  it('lays out the sections with pills, limits a long one to six rows until asked, and hides "Share" without a context', async () => {
    renderView(SUMMARY);
    const nav = screen.getByRole('navigation', { name: 'Jump to' });
    expect(within(nav).getAllByRole('button').map((b) => b.textContent)).toEqual([
      'Action items011 item',
      'Key points011 item',
      'MEDDPICC077 items',
      'Objections011 item',
      'Risks011 item',
    ]);
    expect(within(nav).getAllByRole('button')[0]).toHaveAttribute('aria-current', 'true');
    const meddpicc = screen.getByRole('region', { name: /MEDDPICC/ });
    expect(within(meddpicc).getAllByRole('listitem')).toHaveLength(6);
    click(within(meddpicc).getByRole('button', { name: 'Show all 7' }));
    expect(within(meddpicc).getAllByRole('listitem')).toHaveLength(7);
    expect(within(meddpicc).getByRole('button', { name: 'Show less' })).toBeInTheDocument();
    expect(screen.getByText('Read-only pilot', { exact: false })).toHaveTextContent('How it was handled: Read-only pilot');
    expect(screen.queryByRole('button', { name: 'Share' })).toBeNull();
  });

  it('collapses every section again when a new summary arrives', async () => {
    function Polled() {
      const [summary, setSummary] = useState(SUMMARY);
      return (
        <>
          <button type="button" onClick={() => setSummary({ ...SUMMARY })}>
            next poll
          </button>
          <SummaryView summary={summary} sharing={null} />
        </>
      );
    }
    renderWithProviders(<Polled />);
    const meddpicc = () => screen.getByRole('region', { name: /MEDDPICC/ });
    click(within(meddpicc()).getByRole('button', { name: 'Show all 7' }));
    expect(within(meddpicc()).getAllByRole('listitem')).toHaveLength(7);
    click(screen.getByRole('button', { name: 'next poll' }));
    await waitFor(() => expect(within(meddpicc()).getAllByRole('listitem')).toHaveLength(6));
  });

  it('copies through the host when the page may not write the clipboard', async () => {
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: vi.fn(() => Promise.reject(new Error('denied'))) } });
    host.handle('clipboard|write_text', () => null);
    renderView(SUMMARY);
    click(screen.getByRole('button', { name: 'Copy summary' }));
    expect(await screen.findByRole('button', { name: 'Copied' })).toBeInTheDocument();
    const [args] = host.callsTo('clipboard|write_text');
    expect(String(args.text)).toMatch(/^Call summary\nDiscovery call with Acme\.\n\nAction items\n- Send the SOC 2 report \(Demo Rep · Today\)/);
  });

  it('says so when neither the page nor the host could copy', async () => {
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: vi.fn(() => Promise.reject(new Error('denied'))) } });
    host.handle('clipboard|write_text', () => {
      throw new Error('no clipboard');
    });
    renderView(SUMMARY);
    click(screen.getByRole('button', { name: 'Copy summary' }));
    expect(await screen.findByRole('alert')).toHaveTextContent("Couldn't copy the summary");
  });
});

describe('share dialog', () => {
  async function openDialog() {
    click(screen.getByRole('button', { name: 'Share' }));
    return screen.findByRole('dialog', { name: 'Share summary' });
  }

  it('reads the options only once opened and says when access is gone', async () => {
    const calls = stubFetch(() => text('gone', 404));
    renderView(SUMMARY, sharing());
    expect(calls).toHaveLength(0);
    await openDialog();
    expect(await screen.findByText('You no longer have access to this call.')).toBeInTheDocument();
    expect(calls[0].url).toBe('http://127.0.0.1:4010/live-session/evt%3A1/summary/share-options?organizationId=org-1');
  });

  it('sends to a teammate, an attendee and typed addresses, and names who could not be reached', async () => {
    const calls = stubFetch((call) =>
      call.method === 'POST' ? json({ sent: 2, failed: ['unreachable@acme.example'] }) : json(OPTIONS),
    );
    renderView(SUMMARY, sharing());
    const dialog = await openDialog();
    await within(dialog).findByText('Acme discovery');
    // The field takes focus on the frame after the options arrive.
    await waitFor(() => expect(within(dialog).getByRole('textbox', { name: 'Search teammates' })).toHaveFocus());
    expect(within(dialog).getByText('Received the recap on Mar 5')).toBeInTheDocument();
    expect(within(dialog).getByRole('status')).toHaveTextContent('No recipients yet');

    click(within(dialog).getByRole('checkbox', { name: /Kim Lee/ }));
    click(within(dialog).getByRole('checkbox', { name: /Priya/ }));
    const field = within(dialog).getByRole('textbox', { name: 'External email addresses' });
    type(field, 'nobody-at-all', true);
    expect(within(dialog).getByText('Enter a valid email address.')).toBeInTheDocument();
    expect(field).toHaveValue('nobody-at-all');
    type(field, 'Unreachable@Acme.example', true);
    click(within(dialog).getByRole('checkbox', { name: /Risks/ }));
    expect(within(dialog).getByText(/These sections were written for your internal team/)).toBeInTheDocument();
    expect(within(dialog).getByRole('status')).toHaveTextContent(
      '3 recipients · 2 of 3 sections · sections come from Admin → Meeting settings',
    );
    type(within(dialog).getByPlaceholderText(/Add a short note/), '  See you Thursday ');
    click(within(dialog).getByRole('button', { name: 'Send summary' }));

    expect(
      await within(dialog).findByText("Some recipients couldn't be reached: unreachable@acme.example"),
    ).toHaveAttribute('role', 'alert');
    const post = calls.find((c) => c.method === 'POST')!;
    expect(post.url).toBe('http://127.0.0.1:4010/live-session/evt%3A1/summary/share');
    expect(JSON.parse(post.body!)).toEqual({
      organizationId: 'org-1',
      sectionKeys: ['overview', 'risks'],
      teammateUserIds: ['u-kim'],
      externalEmails: ['priya@acme.example', 'unreachable@acme.example'],
      note: 'See you Thursday',
    });
    expect(screen.getByRole('dialog', { name: 'Share summary' })).toBeInTheDocument();
    // Only the address it missed stays picked: "Send" again does not mail Kim and Priya a second time.
    expect(within(dialog).getByRole('checkbox', { name: /Kim Lee/ })).not.toBeChecked();
    expect(within(dialog).getByRole('checkbox', { name: /Priya/ })).not.toBeChecked();
    expect(within(dialog).getByText('unreachable@acme.example')).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Send summary' })).toBeEnabled();
  });

  it('retries a refused token once, then shows the sent state and closes by itself', async () => {
    let posts = 0;
    const calls = stubFetch((call) => {
      if (call.url.endsWith('/auth/device/token')) return json({ accessToken: 'fresh-token', deviceToken: 'device-2' });
      if (call.method !== 'POST') return json(OPTIONS);
      posts += 1;
      return posts === 1 ? text('expired', 401) : json({ sent: 1, failed: [] });
    });
    renderView(SUMMARY, sharing());
    const dialog = await openDialog();
    click(await within(dialog).findByRole('checkbox', { name: /Kim Lee/ }));
    click(within(dialog).getByRole('button', { name: 'Send summary' }));
    expect(await within(dialog).findByRole('button', { name: 'Sent ✓' })).toBeDisabled();
    expect(calls.filter((c) => c.url.endsWith('/auth/device/token'))).toHaveLength(1);
    expect(calls.filter((c) => c.method === 'POST' && !c.url.endsWith('/auth/device/token')).map((c) => c.headers.get('Authorization'))).toEqual([
      'Bearer token',
      'Bearer fresh-token',
    ]);
    expect(screen.getAllByText('Summary sent to 1 recipients.').length).toBeGreaterThan(0);
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Share summary' })).toBeNull(), { timeout: 3000 });
  });

  it('stays open while a send is out: Escape, a click outside and the close buttons wait for the answer', async () => {
    const answer = deferred<Response>();
    stubFetch((call) => (call.method === 'POST' ? answer.promise : json(OPTIONS)));
    const onClose = vi.fn();
    renderWithProviders(<ShareDialog opened onClose={onClose} sharing={sharing()} />);
    const dialog = await screen.findByRole('dialog', { name: 'Share summary' });
    click(await within(dialog).findByRole('checkbox', { name: /Kim Lee/ }));
    click(within(dialog).getByRole('button', { name: 'Send summary' }));
    const cancels = within(dialog).getAllByRole('button', { name: 'Cancel' });
    await waitFor(() => expect(cancels.every((b) => b.hasAttribute('disabled'))).toBe(true));

    const search = within(dialog).getByRole('textbox', { name: 'Search teammates' });
    fireEvent.keyDown(search, { key: 'Escape' });
    click(document.querySelector<HTMLElement>('.mantine-Modal-overlay')!);
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => answer.resolve(text('boom', 500)));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent('Something went wrong sending the summary.');
    // Answered, it closes as usual.
    fireEvent.keyDown(search, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each<[string, () => Response, string]>([
    ['a failure', () => text('boom', 500), 'Something went wrong sending the summary. Please try again.'],
    ['a partial delivery', () => json({ sent: 1, failed: ['kim@halvern.example'] }), "Some recipients couldn't be reached: kim@halvern.example"],
    ['a delivery', () => json({ sent: 1, failed: [] }), 'Summary sent to 1 recipients.'],
  ])('tells %s of a send whose view was left in the page, never in a later dialog', async (_why, response, said) => {
    const answer = deferred<Response>();
    stubFetch((call) => (call.method === 'POST' ? answer.promise : json(OPTIONS)));
    function Harness() {
      const [shown, setShown] = useState(true);
      return (
        <>
          <Notifications />
          <button type="button" onClick={() => setShown((s) => !s)}>
            Leave or return
          </button>
          {shown ? <SummaryView summary={SUMMARY} sharing={sharing()} /> : null}
        </>
      );
    }
    renderWithProviders(<Harness />);
    let dialog = await openDialog();
    click(await within(dialog).findByRole('checkbox', { name: /Kim Lee/ }));
    click(within(dialog).getByRole('button', { name: 'Send summary' }));
    // Another screen takes over (a toast's link, a deep link), then the seller comes back and shares again.
    click(screen.getByRole('button', { name: 'Leave or return', hidden: true }));
    click(screen.getByRole('button', { name: 'Leave or return', hidden: true }));
    dialog = await openDialog();
    await within(dialog).findByRole('checkbox', { name: /Kim Lee/ });

    await act(async () => answer.resolve(response()));
    expect((await screen.findAllByText(said)).length).toBeGreaterThan(0);
    expect(within(dialog).queryByRole('alert')).toBeNull();
    expect(within(dialog).getByRole('status')).toHaveTextContent('No recipients yet');
    expect(within(dialog).getByRole('button', { name: 'Send summary' })).toBeDisabled();
  });

  it('words a failed send and keeps everything that was picked', async () => {
    stubFetch((call) => (call.method === 'POST' ? text('boom', 500) : json(OPTIONS)));
    renderView(SUMMARY, sharing());
    const dialog = await openDialog();
    click(await within(dialog).findByRole('checkbox', { name: /Kim Lee/ }));
    const note = within(dialog).getByPlaceholderText(/Add a short note/);
    fireEvent.change(note, { target: { value: 'n'.repeat(10_000) } });
    expect(note).toHaveValue('n'.repeat(2000));
    click(within(dialog).getByRole('button', { name: 'Send summary' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(
      'Something went wrong sending the summary. Please try again.',
    );
    expect(within(dialog).getByRole('checkbox', { name: /Kim Lee/ })).toBeChecked();
    expect(note).toHaveValue('n'.repeat(2000));
    await act(async () => {});
  });
});
