import { MantineProvider } from '@mantine/core';
import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthContext, type AuthContextValue } from '../auth';
import { authStore } from '../session';
import { setSessionToken } from '../session/testing';
import { installFakeHost, uninstallFakeHost, type FakeHost } from '../host/testing';
import { I18nProvider } from '../i18n';
import { fakeRelay, message } from '../live/testing';
import { deferred, json, stubFetch, type FetchCall } from '../testing';
import { testQueryClient } from '../testing';
import { fakeWidgetWindow } from './testing/fake-window';
import { WidgetPage } from './widget-page';

// The widget page against a fake host (window, relay) and a fake service: what a seller sees during a call.

let host: FakeHost;

function Probe() {
  return <output data-testid="location">{useLocation().pathname}</output>;
}

const signedIn: AuthContextValue = { isLoggedIn: true, loading: false, signOut: async () => {} };
const signedOut: AuthContextValue = { isLoggedIn: false, loading: false, signOut: async () => {} };

function service(ask: (call: FetchCall) => Response | Promise<Response> = () => json({ askId: 'a1', hint: 'Mirror their **concern**.' })) {
  return stubFetch((call) => {
    if (call.url.includes('/session-context')) {
      const meetingTitle = call.url.includes('evt_2') ? 'Beta review' : null;
      return json({ botStatus: 'recording', startedAt: '2026-03-02T10:00:00Z', meetingTitle });
    }
    if (call.url.includes('/live-session/active')) return json({ active: null });
    if (call.url.includes('/coaching/history')) return json({ items: [] });
    if (call.url.includes('/coaching/ask')) return ask(call);
    return json({});
  });
}

function renderWidget(auth: AuthContextValue = signedIn) {
  setSessionToken(auth.isLoggedIn ? 'tok' : null);
  return render(
    <QueryClientProvider client={testQueryClient()}>
      <MantineProvider env="test">
        <I18nProvider initialLanguage="en">
          <MemoryRouter initialEntries={['/widget/evt_1']}>
            <AuthContext.Provider value={auth}>
              <Routes>
                <Route path="/widget/:calendarEventId" element={<WidgetPage />} />
              </Routes>
              <Probe />
            </AuthContext.Provider>
          </MemoryRouter>
        </I18nProvider>
      </MantineProvider>
    </QueryClientProvider>,
  );
}

/** The coaching stream held open; `send` delivers one event on it. */
async function openStream() {
  const relay = fakeRelay(host, () => ({ hold: true }));
  renderWidget();
  await waitFor(() => expect(relay.connects).toHaveLength(1));
  return (event: string, data: unknown) => relay.send(relay.connects[0].streamId, message(event, data));
}

beforeEach(() => {
  host = installFakeHost({ label: 'widget' });
  fakeWidgetWindow(host);
  authStore.setOrgId('org_1');
  localStorage.clear();
  for (const level of ['log', 'debug', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

const wait = { timeout: 10_000 };

describe('WidgetPage', { timeout: 30_000 }, () => {
  it('shows the tip as it is written and who is on, one buyer open at a time', async () => {
    service();
    const send = await openStream();
    expect(await screen.findByText('Listening...', {}, wait)).toBeInTheDocument();

    send('coaching.pending', { source: 'auto', generationId: 'g1', transcriptAnchorSeq: 3 });
    send('coaching.delta', { delta: 'Ask about their ', generationId: 'g1', transcriptAnchorSeq: 3 });
    send('coaching.delta', { delta: 'budget', generationId: 'g1', transcriptAnchorSeq: 3 });
    const tip = await screen.findByRole('article', { name: 'Orin tip' });
    await waitFor(() => expect(tip).toHaveTextContent('Ask about their budget'));

    send('coaching.buyers', {
      buyers: [
        { name: 'Ann', style: 'Analytical', compatibilityScore: 90, jobTitle: 'CFO', do: 'Bring numbers', dont: 'Ramble' },
        { name: 'Bo', compatibilityScore: 74, compatibilityLevel: 'Low' },
        { name: 'Cy', compatibilityScore: null },
      ],
    });
    const buyers = await screen.findByRole('region', { name: "Who's on" });
    expect(within(buyers).getByText("tap for do's & don'ts")).toBeInTheDocument();
    const colours = [...buyers.querySelectorAll('[data-score-color]')].map((b) => b.getAttribute('data-score-color'));
    expect(colours).toEqual(['teal', 'red']);
    // The badges say what their number is, on hover and to a screen reader.
    expect(within(buyers).getByRole('button', { name: /Ann.*Compatibility score 90/ })).toBeInTheDocument();
    expect(buyers.querySelector('[data-score-color="red"]')).toHaveAttribute('title', 'Compatibility score 74');
    expect(within(buyers).queryByRole('button', { name: /Cy/ })).toBeNull(); // nothing to open

    fireEvent.click(within(buyers).getByRole('button', { name: /Ann/ }));
    expect(within(buyers).getByText('CFO')).toBeInTheDocument();
    expect(within(buyers).getByText('Bring numbers')).toBeInTheDocument();
    fireEvent.click(within(buyers).getByRole('button', { name: /Bo/ }));
    expect(within(buyers).getByText('Low')).toBeInTheDocument();
    expect(within(buyers).queryByText('Bring numbers')).toBeNull();
  });

  it('asks a quick question at once and shows its answer; a failed one says No response', async () => {
    let fail = false;
    const answer = deferred<Response>();
    const calls = service(() => (fail ? json({ error: 'down' }, 500) : answer.promise));
    await openStream();
    fireEvent.click(await screen.findByRole('button', { name: 'Answer that' }, wait));
    expect(await screen.findByText('Thinking…')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Recap' })).toBeDisabled(); // one question at a time
    answer.resolve(json({ askId: 'a1', hint: 'Mirror their **concern**.' }));
    expect((await screen.findByText('concern')).tagName).toBe('STRONG'); // safe Markdown, not HTML
    const body = JSON.parse(calls.find((c) => c.url.includes('/coaching/ask'))!.body!);
    expect(body).toEqual({ message: 'How should I respond to what they just said?', organizationId: 'org_1' });

    fail = true;
    const box = screen.getByRole('textbox', { name: 'Ask Orin' });
    fireEvent.change(box, { target: { value: '  Who decides?  ' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(box).toHaveValue('');
    expect(await screen.findByText('Who decides?')).toBeInTheDocument();
    expect(await screen.findByText('No response')).toBeInTheDocument();
  });

  it('takes an answer that came only on the stream by its ask id, and keeps the box typeable while waiting', async () => {
    const answer = deferred<Response>();
    service(() => answer.promise);
    const send = await openStream();
    const box = await screen.findByRole('textbox', { name: 'Ask Orin' }, wait);
    fireEvent.change(box, { target: { value: 'Who decides?' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(await screen.findByText('Thinking…')).toBeInTheDocument();
    // Typing the next question does not wait for the answer; sending it does.
    expect(box).toBeEnabled();
    fireEvent.change(box, { target: { value: 'And the budget?' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(box).toHaveValue('And the budget?');
    expect(screen.getByRole('button', { name: 'Send message' })).toBeDisabled();

    // The response names the question but has no text yet; the stream brings the answer under the same id.
    answer.resolve(json({ askId: 'q7' }));
    expect(await screen.findByText('No response')).toBeInTheDocument();
    send('coaching.turn', { source: 'ask', askId: 'q7', generationId: 'g7', suggestionText: 'The **CFO** signs.', message: 'Who decides?' });
    expect((await screen.findByText('CFO')).tagName).toBe('STRONG');
    expect(screen.queryByText('No response')).toBeNull();
  });

  it('keeps a question half typed across Hide and expand', async () => {
    service();
    await openStream();
    fireEvent.change(await screen.findByRole('textbox', { name: 'Ask Orin' }, wait), { target: { value: 'What about pricing' } });
    fireEvent.click(screen.getByRole('button', { name: 'Hide' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Ask' }));
    expect(await screen.findByRole('textbox', { name: 'Ask Orin' })).toHaveValue('What about pricing');
  });

  it('reads the coaching history again when the coaching stream comes back', async () => {
    const calls = service();
    const relay = fakeRelay(host, (i) => (i === 0 ? { messages: [] } : { hold: true }));
    renderWidget();
    const historyReads = () => calls.filter((c) => c.url.includes('/coaching/history')).length;
    await waitFor(() => expect(historyReads()).toBe(1), wait);
    // The first stream ends at once; the loop connects again after its wait and reads what it missed.
    await waitFor(() => expect(relay.connects.length).toBeGreaterThanOrEqual(2), wait);
    await waitFor(() => expect(historyReads()).toBe(2), wait);
  });

  it('counts the tips and answers that arrive while minimized, and clears the count on expanding', async () => {
    service();
    const send = await openStream();
    fireEvent.click(await screen.findByRole('button', { name: 'Hide' }, wait));
    const ask = await screen.findByRole('button', { name: 'Ask' });

    send('coaching.turn', { source: 'auto', generationId: 'g1', suggestionText: 'One' });
    send('coaching.turn', { source: 'auto', generationId: 'g2', suggestionText: 'Two' });
    send('coaching.turn', { source: 'ask', askId: 'x', suggestionText: 'Three', message: 'q' });
    await waitFor(() => expect(ask).toHaveAccessibleName('Ask, 3 new items'));
    expect(document.querySelector('[data-widget-unread]')).toHaveTextContent('3');

    fireEvent.click(ask);
    expect(await screen.findByRole('button', { name: 'Hide' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Hide' }));
    expect(await screen.findByRole('button', { name: 'Ask' })).toBeInTheDocument();
  });

  it('counts a turn that arrives while the panel expands once: seen when expanded, not left in the count', async () => {
    service();
    const send = await openStream();
    fireEvent.click(await screen.findByRole('button', { name: 'Hide' }, wait));
    fireEvent.click(await screen.findByRole('button', { name: 'Ask' }));
    // The window is still growing when the tip comes.
    send('coaching.turn', { source: 'auto', generationId: 'g1', suggestionText: 'Late tip' });
    expect(await screen.findByRole('button', { name: 'Hide' })).toBeInTheDocument();
    expect(await screen.findByText('Late tip')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Hide' }));
    expect(await screen.findByRole('button', { name: 'Ask' })).toBeInTheDocument();
    expect(document.querySelector('[data-widget-unread]')).toBeNull();
  });

  it('shows the newest tip\'s first words in the pill on hover and on keyboard focus', async () => {
    service();
    const send = await openStream();
    fireEvent.click(await screen.findByRole('button', { name: 'Hide' }, wait));
    send('coaching.turn', { source: 'auto', generationId: 'g1', suggestionText: 'Ask about **their budget** before the demo ends today' });
    const ask = await screen.findByRole('button', { name: 'Ask, 1 new item' });
    expect(ask).toHaveTextContent(/^Ask$/);
    expect(ask).toHaveAccessibleDescription('Newest tip: Ask about their budget before the…');

    const peek = () => document.querySelector('[data-widget-peek]');
    expect(peek()).toBeNull();
    fireEvent.pointerEnter(ask.closest('header')!);
    expect(peek()).toHaveTextContent('Ask about their budget before the…');
    fireEvent.pointerLeave(ask.closest('header')!);
    expect(peek()).toBeNull();
    fireEvent.focus(ask);
    expect(peek()).toHaveTextContent('Ask about their budget before the…');
    expect(ask).toHaveTextContent(/^Ask$/); // the button's text stays its name
    fireEvent.blur(ask);
    expect(peek()).toBeNull();
  });

  it('switches between glass and normal at once, and opens the call in the main window or closes', async () => {
    service();
    renderWidget();
    const main = await screen.findByRole('main', { name: 'Orin live coaching' });
    expect(main).toHaveAttribute('data-widget-mode', 'glass');
    fireEvent.click(screen.getByRole('button', { name: 'Switch to normal view' }));
    expect(main).toHaveAttribute('data-widget-mode', 'normal');
    expect(localStorage.getItem('widget-mode')).toBe('normal');
    expect(screen.getByRole('button', { name: 'Switch to glass view' })).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Open in Halvern' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(host.callsTo('window|close')).toHaveLength(1));
    expect(host.callsTo('open_live_session_window')).toEqual([{ calendarEventId: 'evt_1' }]);
    expect(host.callsTo('window|start_dragging')).toEqual([]); // pressing the bar's buttons never drags
  });

  it('draws the normal look without a compositor, whatever was chosen', async () => {
    uninstallFakeHost();
    host = installFakeHost({ label: 'widget' });
    fakeWidgetWindow(host, { composited: false });
    service();
    renderWidget();
    const main = await screen.findByRole('main', { name: 'Orin live coaching' });
    await waitFor(() => expect(main).toHaveAttribute('data-widget-mode', 'normal'));
  });

  it('signed out: listens, with no question box and the quick actions off; announces itself and follows re-targets', async () => {
    service();
    const ready = vi.fn();
    host.subscribe('widget:ready', ready);
    renderWidget(signedOut);
    expect(await screen.findByText('Listening...', {}, wait)).toBeInTheDocument();
    expect(screen.queryByRole('textbox', { name: 'Ask Orin' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Recap' })).toBeDisabled();
    await waitFor(() => expect(ready).toHaveBeenCalledTimes(1));

    host.emit('widget:navigate', { calendarEventId: 'evt_2' });
    await waitFor(() => expect(screen.getByTestId('location')).toHaveTextContent('/widget/evt_2'));
  });

  it('says in words when the coaching stream is down and back, pulses only while live, and tells screen readers once', async () => {
    service();
    const relay = fakeRelay(host, (i) => (i === 0 ? { fail: 'SSE request failed: 503 Service Unavailable' } : { hold: true }));
    renderWidget();
    const main = await screen.findByRole('main', { name: 'Orin live coaching' });
    const status = () => main.querySelector('[data-widget-status]');
    const dot = () => main.querySelector('[data-connection]');
    const announcer = () => main.querySelector('[data-connection-announcer]');

    // The first attempt failed: the wait before the next one is in the bar, the dot is still and amber.
    await waitFor(() => expect(status()).toHaveTextContent(/^Reconnecting in [34] s$/), wait);
    expect(main).toHaveAttribute('data-widget-connection', 'reconnecting');
    expect(dot()).toHaveAttribute('data-connection', 'reconnecting');
    expect(dot()).not.toHaveAttribute('data-widget-dot-pulsing');
    expect(announcer()).toHaveAttribute('aria-live', 'polite');
    expect(announcer()).toHaveTextContent('Coaching connection lost, reconnecting');

    await waitFor(() => expect(relay.connects).toHaveLength(2), wait);
    await waitFor(() => expect(status()).toHaveTextContent('LIVE'), wait);
    expect(dot()).toHaveAttribute('data-widget-dot-pulsing');
    expect(announcer()).toHaveTextContent('Coaching is live');
  });

  it('says coaching stopped when signed out, without a live dot pulsing', async () => {
    service();
    renderWidget(signedOut);
    const main = await screen.findByRole('main', { name: 'Orin live coaching' });
    await waitFor(() => expect(main.querySelector('[data-widget-status]')).toHaveTextContent('Stopped: signed out'), wait);
    expect(main.querySelector('[data-widget-dot-pulsing]')).toBeNull();
    expect(main.querySelector('[data-connection-announcer]')).toHaveTextContent('Coaching stopped: you are signed out');
  });

  it('keeps a live call when a meeting starts by itself and offers the switch by its title', async () => {
    service();
    await openStream();
    expect(await screen.findByText('LIVE', {}, wait)).toBeInTheDocument();

    host.emit('widget:navigate', { calendarEventId: 'evt_2', automatic: true });
    const offer = await screen.findByRole('button', { name: 'Switch to Beta review' }, wait);
    expect(screen.getByTestId('location')).toHaveTextContent('/widget/evt_1');
    fireEvent.click(screen.getByRole('button', { name: 'Stay on this call' }));
    expect(offer).not.toBeInTheDocument();

    host.emit('widget:navigate', { calendarEventId: 'evt_2', automatic: true });
    fireEvent.click(await screen.findByRole('button', { name: 'Switch to Beta review' }, wait));
    await waitFor(() => expect(screen.getByTestId('location')).toHaveTextContent('/widget/evt_2'));
  });

  it('follows a meeting that starts by itself once the call it shows has ended', async () => {
    service();
    const send = await openStream();
    send('session.ended', null);
    expect((await screen.findAllByText('Session ended', {}, wait)).length).toBeGreaterThanOrEqual(1);
    host.emit('widget:navigate', { calendarEventId: 'evt_2', automatic: true });
    await waitFor(() => expect(screen.getByTestId('location')).toHaveTextContent('/widget/evt_2'));
  });

  it('says the session ended when the stream says so, and drops the live dot', async () => {
    service();
    const send = await openStream();
    expect(await screen.findByText('LIVE', {}, wait)).toBeInTheDocument();
    send('session.ended', null);
    expect((await screen.findAllByText('Session ended')).length).toBeGreaterThanOrEqual(2); // bar and feed
    expect(screen.queryByText("I'll surface a play when something important happens.")).toBeNull();
  });
});
