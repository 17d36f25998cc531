import { act, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { setErrorReporter } from '../reporting';
import { authStore } from '../session';
import { setSessionToken } from '../session/testing';
import { autoOpenWidgetStore, toggleAutoOpenWidget } from '../settings';
import type { NotificationIntent, WindowLabel } from '../host';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import { WIDGET_DEFAULT_WIDTH, WIDGET_INITIAL_HEIGHT, WIDGET_SIZE_KEY } from '../components';
import { forgetReportedStreams } from '../live';
import { NotificationBehaviour } from './notification-behaviour';

let host: FakeHost;
let location = '';
const DEFAULT_SIZE = { width: WIDGET_DEFAULT_WIDTH, height: WIDGET_INITIAL_HEIGHT };

function Location() {
  const l = useLocation();
  location = l.pathname + l.search;
  return null;
}

/** Mounted with the session signed in as `initial` (null: signed out); `setToken` changes the session's token. */
function mount(initial: string | null = 'tok-1') {
  authStore.reset();
  setSessionToken(initial);
  const result = render(
    <MemoryRouter initialEntries={['/sessions']}>
      <NotificationBehaviour />
      <Location />
    </MemoryRouter>,
  );
  return { ...result, setToken: (next: string | null) => act(() => setSessionToken(next)) };
}

function intent(action: NotificationIntent['action'], calendarEventId: string): NotificationIntent {
  return { notificationId: `ntf-${calendarEventId}`, action, calendarEventId, clickedAtMs: 1 };
}

function setup(label: WindowLabel = 'main') {
  host = installFakeHost({ label, config: { apiBaseUrl: 'http://api.test' } });
  host
    .handle('start_notification_stream', () => null)
    .handle('stop_notification_stream', () => null)
    .handle('drain_notification_intents', () => [])
    .handle('open_widget_window', () => null);
}

beforeEach(() => {
  location = '';
  forgetReportedStreams();
  autoOpenWidgetStore.set({ enabled: false });
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  uninstallFakeHost();
  setErrorReporter(null);
  vi.restoreAllMocks();
});

describe('notification stream control', () => {
  it('starts with each new token and stops when the token goes', async () => {
    setup();
    const { setToken } = mount(null);
    await waitFor(() => expect(host.callsTo('stop_notification_stream')).toHaveLength(1));
    expect(host.callsTo('start_notification_stream')).toHaveLength(0);

    setToken('tok-1');
    setToken('tok-2');
    await waitFor(() =>
      expect(host.callsTo('start_notification_stream')).toEqual([
        { baseUrl: 'http://api.test', token: 'tok-1' },
        { baseUrl: 'http://api.test', token: 'tok-2' },
      ]),
    );
    setToken(null);
    await waitFor(() => expect(host.callsTo('stop_notification_stream')).toHaveLength(2));
  });

  it('logs a failed start and tries again with the next token', async () => {
    setup();
    host.handle('start_notification_stream', () => {
      throw new Error('host busy');
    });
    const { setToken } = mount('tok-1');
    await waitFor(() =>
      expect(console.warn).toHaveBeenCalledWith('[notify] start_notification_stream failed:', expect.anything()),
    );
    setToken('tok-2');
    await waitFor(() => expect(host.callsTo('start_notification_stream')).toHaveLength(2));
  });

  it('reports a failing stream once until it opens again', async () => {
    setup();
    const reports: [string, Record<string, unknown>][] = [];
    setErrorReporter((error, properties) => reports.push([(error as Error).message, properties]));
    mount();
    await waitFor(() => expect(host.listenerCount('notification:stream:error')).toBe(1));
    await waitFor(() => expect(host.listenerCount('notification:stream:open')).toBe(1));

    for (let i = 0; i < 5; i++) host.emit('notification:stream:error', { kind: 'transport', detail: 'refused' });
    expect(reports).toEqual([
      ['notification stream transport: refused', { source: 'notification-stream', kind: 'transport' }],
    ]);
    host.emit('notification:stream:open');
    host.emit('notification:stream:error', { kind: 'unauthorized', detail: 'stream returned 401' });
    expect(reports).toHaveLength(2);
    expect(reports[1][0]).toBe('notification stream unauthorized: stream returned 401');
  });
});

describe('intent handling', () => {
  it('acts on what was queued before the page started, in order', async () => {
    setup();
    host.handle('drain_notification_intents', () => [intent('open-widget', 'A'), intent('open-analysis', 'B')]);
    mount();
    await waitFor(() => expect(location).toBe('/live/B?tab=analysis'));
    expect(host.callsTo('open_widget_window')).toEqual([{ calendarEventId: 'A', ...DEFAULT_SIZE }]);
    expect(console.log).toHaveBeenCalledWith('[notify] acting on intent:', 'ntf-A', 'open-widget');
  });

  it('goes on with the next intent when the widget cannot be opened', async () => {
    setup();
    host
      .handle('drain_notification_intents', () => [intent('open-widget', 'A'), intent('open-widget', 'C')])
      .handle('open_widget_window', (args) => {
        if (args.calendarEventId === 'A') throw new Error('no widget');
        return null;
      });
    mount();
    await waitFor(() => expect(host.callsTo('open_widget_window')).toHaveLength(2));
    expect(console.warn).toHaveBeenCalledWith('[notify] open_widget_window failed:', expect.anything());
  });

  it('listens for new intents before the first drain, so a click in between is not left waiting', async () => {
    setup();
    // How many drains had been asked for when the page subscribed to "notification:intent-available".
    const drainsBeforeListening: number[] = [];
    const subscribe = host.subscribe.bind(host);
    vi.spyOn(host, 'subscribe').mockImplementation((event, handler) => {
      if (event === 'notification:intent-available') drainsBeforeListening.push(host.callsTo('drain_notification_intents').length);
      return subscribe(event, handler);
    });
    mount();
    await waitFor(() => expect(host.callsTo('drain_notification_intents')).toHaveLength(1));
    expect(drainsBeforeListening).toEqual([0]);
  });

  it('drains again on every intent-available, also after a failed drain', async () => {
    setup();
    const answers: (() => NotificationIntent[])[] = [
      () => {
        throw new Error('disk');
      },
      () => [intent('open-analysis', 'late')],
    ];
    host.handle('drain_notification_intents', () => (answers.shift() ?? (() => []))());
    mount();
    await waitFor(() =>
      expect(console.warn).toHaveBeenCalledWith('[notify] drain_notification_intents failed:', expect.anything()),
    );
    await waitFor(() => expect(host.listenerCount('notification:intent-available')).toBe(1));
    act(() => host.emit('notification:intent-available'));
    await waitFor(() => expect(location).toBe('/live/late?tab=analysis'));
  });
});

describe('meeting-start auto-open', () => {
  it('opens the widget only while the preference is on, as the menu sets it', async () => {
    setup();
    mount();
    await waitFor(() => expect(host.listenerCount('notification:meeting-starting')).toBe(1));

    host.emit('notification:meeting-starting', { calendarEventId: 'evt_1' });
    await act(() => toggleAutoOpenWidget());
    host.emit('notification:meeting-starting', { calendarEventId: 'evt_2' });
    host.emit('notification:meeting-starting', {});
    await waitFor(() => expect(host.callsTo('open_widget_window')).toEqual([{ calendarEventId: 'evt_2', ...DEFAULT_SIZE, automatic: true }]));
  });

  it('reads the stored preference when mounted', async () => {
    setup();
    host.seedFile('settings.json', { settings: { autoOpenWidgetOnMeetingStart: true } });
    mount();
    await waitFor(() => expect(autoOpenWidgetStore.get().enabled).toBe(true));
    await waitFor(() => expect(host.listenerCount('notification:meeting-starting')).toBe(1));
    host.emit('notification:meeting-starting', { calendarEventId: 'evt_3' });
    await waitFor(() => expect(host.callsTo('open_widget_window')).toEqual([{ calendarEventId: 'evt_3', ...DEFAULT_SIZE, automatic: true }]));
  });
});

describe('the widget opened by a toast or by auto-open', () => {
  afterEach(() => localStorage.clear());

  it.each([
    {
      why: 'a click on a meeting toast',
      before: () => void host.handle('drain_notification_intents', () => [intent('open-widget', 'evt_9')]),
      after: async () => {},
      // The seller's own click: the widget follows it even away from a live call.
      automatic: undefined,
    },
    {
      why: 'auto-open at a meeting start',
      before: () => void host.seedFile('settings.json', { settings: { autoOpenWidgetOnMeetingStart: true } }),
      after: async () => {
        await waitFor(() => expect(autoOpenWidgetStore.get().enabled).toBe(true));
        await waitFor(() => expect(host.listenerCount('notification:meeting-starting')).toBe(1));
        host.emit('notification:meeting-starting', { calendarEventId: 'evt_9' });
      },
      // Marked as opened by itself: a widget on a live call only offers the switch.
      automatic: true,
    },
  ])('$why opens it at the size the widget remembered, as "Open widget" does', async ({ before, after, automatic }) => {
    setup();
    localStorage.setItem(WIDGET_SIZE_KEY, JSON.stringify({ w: 520, h: 410, manualH: true }));
    before();
    mount();
    await after();
    await waitFor(() =>
      expect(host.callsTo('open_widget_window')).toEqual([
        { calendarEventId: 'evt_9', width: 520, height: 410, ...(automatic ? { automatic } : {}) },
      ]),
    );
  });
});

it('does nothing in the widget window', async () => {
  setup('widget');
  host.handle('drain_notification_intents', () => [intent('open-widget', 'A')]);
  mount();
  await new Promise((r) => setTimeout(r, 20));
  expect(host.calls.filter((c) => !c.command.startsWith('store|'))).toEqual([]);
  expect(host.listenerCount('notification:meeting-starting')).toBe(0);
});
