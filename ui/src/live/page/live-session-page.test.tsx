import { MantineProvider } from '@mantine/core';
import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthContext, type AuthContextValue } from '../../auth';
import { authStore } from '../../session';
import { setSessionToken } from '../../session/testing';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../../host/testing';
import { fakeRelay } from '../testing';
import { I18nProvider } from '../../i18n';
import { type FetchCall, json, stubFetch, testQueryClient } from '../../testing';
import { LiveSessionPage } from './live-session-page';

// The page's wiring with the service answering through `fetch` and a host whose relay never opens a stream:
// what the top bar and the tabs show for each combination of what the page is told.

function Probe() {
  const location = useLocation();
  return <output data-testid="location">{`${location.search}|${JSON.stringify(location.state)}`}</output>;
}

function renderPage(url: string, state: unknown, service: (call: FetchCall) => Response | Promise<Response>) {
  stubFetch(service);
  const auth: AuthContextValue = { isLoggedIn: true, loading: false, signOut: async () => {} };
  setSessionToken('tok');
  return render(
    <QueryClientProvider client={testQueryClient()}>
      <MantineProvider env="test">
        <I18nProvider initialLanguage="en">
          <MemoryRouter initialEntries={[{ pathname: url.split('?')[0], search: url.includes('?') ? `?${url.split('?')[1]}` : '', state }]}>
            <AuthContext.Provider value={auth}>
              <Routes>
                <Route path="/live/:calendarEventId" element={<LiveSessionPage />} />
              </Routes>
              <Probe />
            </AuthContext.Provider>
          </MemoryRouter>
        </I18nProvider>
      </MantineProvider>
    </QueryClientProvider>,
  );
}

const never = () => new Promise<Response>(() => {});

function service(context: () => Response | Promise<Response>, review: () => Response | Promise<Response> = () => json({})) {
  return (call: FetchCall) => {
    if (call.url.includes('/session-context')) return context();
    if (call.url.includes('/live-session/active')) return json({ active: null });
    if (call.url.includes('/coaching/history')) return json({ items: [] });
    if (call.url.includes('/session-review')) return review();
    return json({});
  };
}

const contextOf = (botStatus: string | null) =>
  json({ botStatus, startedAt: '2026-03-02T10:00:00Z', meetingTitle: 'Acme discovery', methodology: null, callType: 'Demo', repSpeakerId: null });

let host: FakeHost;

beforeEach(() => {
  host = installFakeHost();
  authStore.setOrgId('org_1');
  for (const level of ['log', 'debug', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const liveRadio = () => screen.queryByRole('radio', { name: 'Live' });

// The first render of the whole page is slow on a busy machine; the waits are for that, not for the page.
const wait = { timeout: 15_000 };

describe('LiveSessionPage', { timeout: 30_000 }, () => {
  it('shows a cancelled meeting on its post-call tab even when the URL asks for live, without a live tab', async () => {
    renderPage('/live/evt_1?tab=live', null, service(() => contextOf('cancelled')));
    expect(await screen.findByText('Session review will be available after the call ends.', {}, wait)).toBeInTheDocument();
    expect(liveRadio()).toBeNull();
    expect(screen.getByTestId('live-status')).toHaveTextContent('Ended');
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Acme discovery');
    expect(screen.getByTestId('location')).toHaveTextContent('?tab=live|');
  });

  it('draws the live tab from route state before the context answers, for any unknown tab value', async () => {
    renderPage('/live/evt_1?tab=bogus', { botStatus: 'recording', title: 'From the list' }, service(never));
    expect(await screen.findByText('Orin is listening', {}, wait)).toBeInTheDocument();
    expect(liveRadio()).toBeChecked();
    expect(screen.getByTestId('live-status')).toHaveTextContent('Live');
    expect(screen.getByText('From the list')).toBeInTheDocument();
  });

  it('stays usable when the context read fails: decided, not recording, live tab offered', async () => {
    renderPage('/live/evt_1', null, service(() => json({ message: 'boom' }, 500)));
    expect(await screen.findByText('Orin is listening', {}, wait)).toBeInTheDocument();
    expect(screen.getByTestId('live-status')).toHaveTextContent('Not recording');
    expect(liveRadio()).toBeInTheDocument();
    expect(screen.getByText('Live Session')).toBeInTheDocument();
    expect(screen.getByRole('timer', { name: 'Session duration' })).toHaveTextContent('--:--');
  });

  it('says in the top bar when one of the streams is down, with the wait, and nothing once both are open', async () => {
    // The coaching stream holds; the transcript stream fails once and then holds.
    let transcriptTries = 0;
    const relay = fakeRelay(host, (_, call) =>
      call.url.includes('/transcript') && transcriptTries++ === 0 ? { fail: 'SSE request failed: 502 Bad Gateway' } : { hold: true },
    );
    renderPage('/live/evt_1', null, service(() => contextOf('recording')));
    const connection = await screen.findByTestId('live-connection', {}, wait);
    await waitFor(() => expect(connection).toHaveTextContent(/^Reconnecting in [12] s$/), wait);
    expect(screen.getByTestId('live-status')).toHaveTextContent('Live');
    await waitFor(() => expect(relay.connects).toHaveLength(3), wait);
    await waitFor(() => expect(screen.queryByTestId('live-connection')).toBeNull(), wait);
    expect(document.querySelector('[data-connection-announcer]')).toHaveTextContent('Coaching is live');
  });

  it("reads the header clock and the tip time on the transcript's clock when the call runs ahead of the wall", async () => {
    // The service has heard 1:28 of a call that started 41 s ago by this computer's clock (a replay, or a skewed
    // clock): the header follows the call, and the dock's tip sits at the line that prompted it.
    Object.defineProperty(HTMLElement.prototype, 'scrollTo', { configurable: true, value: () => {} });
    const startedAt = new Date(Date.now() - 41_000).toISOString();
    const message = (event: string, data: unknown) => ({ id: null, event, data: JSON.stringify(data) });
    fakeRelay(host, (_, call) =>
      call.url.includes('/transcript')
        ? {
            messages: [
              message('transcript.chunk', { chunkSeq: 11, speakerId: 's1', text: 'Earlier line', startMs: 64_000, endMs: 70_000 }),
              message('transcript.chunk', { chunkSeq: 12, speakerId: 's2', text: 'Newest line', startMs: 88_000, endMs: 90_000 }),
            ],
            hold: true,
          }
        : {
            messages: [
              message('coaching.turn', { source: 'auto', generationId: 'g1', transcriptAnchorSeq: 11, suggestionText: 'Ask about it', createdAt: new Date().toISOString() }),
            ],
            hold: true,
          },
    );
    renderPage('/live/evt_1', null, service(() => json({ botStatus: 'recording', startedAt, meetingTitle: 'Acme', methodology: null, callType: null, repSpeakerId: null })));
    // The rows are drawn as they scroll into view (none in this test's window); the dock and the header are not.
    await screen.findByText('Jump to moment', {}, wait);
    // The newest line ends at 1:30: the header reads at least that, not the 0:41 the wall clock has run.
    const timer = screen.getByRole('timer', { name: 'Session duration' });
    await waitFor(() => expect(timer.textContent).toMatch(/^01:3\d$/), wait);
    const dock = screen.getByTestId('dock-tip-text').parentElement!;
    expect(dock).toHaveTextContent('01:04');
  });

  it('writes the chosen tab into the URL, keeping the other parameters and the route state', async () => {
    // The summary is still being written while the call runs.
    renderPage('/live/evt_1?from=list', { botStatus: 'joined' }, service(never, never));
    await screen.findByText('Orin is listening', {}, wait);
    fireEvent.click(screen.getByRole('radio', { name: 'Summary' }));
    expect(await screen.findByRole('heading', { name: 'Writing the summary' }, wait)).toBeInTheDocument();
    expect(screen.getByTestId('location')).toHaveTextContent('?from=list&tab=summary|{"botStatus":"joined"}');
    // The context chip belongs to the live tab only.
    expect(screen.queryByRole('button', { name: 'Toggle session context' })).toBeNull();
  });

  it('counts the empty call type and methodology on the context chip and names them in the panel', async () => {
    renderPage('/live/evt_1', null, service(() => json({ botStatus: 'recording', startedAt: null, meetingTitle: null, methodology: ' ', callType: null, repSpeakerId: null })));
    const chip = await screen.findByRole('button', { name: 'Toggle session context' }, wait);
    expect(within(chip).getByText('2 UNSET')).toBeInTheDocument();
    fireEvent.click(chip);
    const panel = await screen.findByRole('region', { name: 'Session context' }, wait);
    expect(within(panel).getAllByText('Not set')).toHaveLength(2);
    fireEvent.click(within(panel).getByRole('button', { name: 'Hide' }));
    expect(screen.queryByRole('region', { name: 'Session context' })).toBeNull();
  });
});
