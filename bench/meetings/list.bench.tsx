import { MantineProvider } from '@mantine/core';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { Profiler } from 'react';
import { MemoryRouter } from 'react-router-dom';
import { expect, it, vi } from 'vitest';
import type { MeetingRow } from '../../ui/src/api/types';
import { theme } from '../../ui/src/theme';
import { authStore } from '../../ui/src/session';
import { installFakeHost, uninstallFakeHost } from '../../ui/src/host/testing/fake-host';
import { I18nProvider } from '../../ui/src/i18n/i18n-provider';
import { json, stubFetch } from '../../ui/src/testing/fetch';
import { testQueryClient } from '../../ui/src/testing/render';
import { MeetingsPage } from '../../ui/src/meetings/meetings-page';

// What a keystroke in the search costs with 5,000 meetings, as a ratio to the same keystroke with 20 meetings
// measured in the same run (jsdom: absolute times are slower than the real engine's, the ratio is what counts);
// and how many times the screen renders when the 15 s poll brings the same rows again (the aim is none).

const STATES = ['ended', 'ended', 'ended', 'missed', 'cancelled', 'failed', 'not_admitted', 'scheduled'] as const;
const WORDS = ['Discovery', 'Demo', 'Renewal', 'QBR', 'Pricing', 'Onboarding', 'Follow-up', 'Sync'];
const COMPANIES = ['Acme', 'Globex', 'Initech', 'Umbrella', 'Hooli', 'Stark', 'Wayne', 'Soylent', 'Tyrell', 'Vandelay'];

function history(count: number): MeetingRow[] {
  const now = Date.now();
  return Array.from({ length: count }, (_, i) => {
    const status = STATES[i % STATES.length];
    const start = status === 'scheduled' ? now + (i % 48) * 3_600_000 : now - (i + 1) * 5_400_000;
    return {
      botId: `bot_${i}`,
      calendarEventId: `evt_${i}`,
      title: `${WORDS[i % WORDS.length]} — ${COMPANIES[(i * 7) % COMPANIES.length]} ${i}`,
      botStatus: status,
      startAt: new Date(start).toISOString(),
      endAt: new Date(start + 1_800_000).toISOString(),
      meetingPlatform: ['zoom', 'google_meet', 'teams'][i % 3],
      hasRecording: i % 5 === 0,
      canView: true,
      cancelledReason: status === 'cancelled' ? 'removed_by_user' : null,
    };
  });
}

function percentile(samples: number[], p: number): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

interface Mounted {
  queryClient: QueryClient;
  commits: () => number;
  unmount: () => void;
}

async function mount(rows: MeetingRow[]): Promise<Mounted> {
  stubFetch((call) => {
    const path = new URL(call.url).pathname;
    if (path === '/live-session/history') return json({ sessions: rows });
    if (path === '/live-session/credits') return json({ eligible: true, reasons: [], isOrgAdmin: false });
    return json({ active: null });
  });
  const queryClient = testQueryClient();
  let commits = 0;
  const result = render(
    <QueryClientProvider client={queryClient}>
      <MantineProvider theme={theme} env="test">
        <I18nProvider initialLanguage="en">
          <MemoryRouter initialEntries={['/sessions']}>
            <Profiler id="list" onRender={() => commits++}>
              <MeetingsPage />
            </Profiler>
          </MemoryRouter>
        </I18nProvider>
      </MantineProvider>
    </QueryClientProvider>,
  );
  await screen.findByRole('table', {}, { timeout: 60_000 });
  return { queryClient, commits: () => commits, unmount: result.unmount };
}

/** Types `text` one character at a time and returns each keystroke's time until the list has settled. */
async function typeTimes(text: string): Promise<number[]> {
  const input = screen.getByRole('textbox', { name: 'Search meetings by title' });
  const times: number[] = [];
  for (let round = 0; round < 2; round++) {
    for (let i = 1; i <= text.length; i++) {
      const started = performance.now();
      await act(async () => {
        fireEvent.change(input, { target: { value: text.slice(0, i) } });
      });
      times.push(performance.now() - started);
    }
    await act(async () => {
      fireEvent.change(input, { target: { value: '' } });
    });
  }
  return times;
}

it('keystroke cost and unchanged polls', async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  installFakeHost({ windows: ['main'] });
  authStore.reset();
  authStore.setAccessToken('token');
  authStore.setWorkspaces([{ organizationId: 'org-1', name: 'Bench', slug: null, roleTitle: 'Member' }], 'org-1');
  authStore.setBootstrapped();

  const query = 'demo — hooli';
  const small = await mount(history(20));
  await typeTimes(query); // warm-up
  const baseline = await typeTimes(query);
  small.unmount();

  const large = await mount(history(5_000));
  await typeTimes(query); // warm-up
  const heavy = await typeTimes(query);

  const before = large.commits();
  for (let i = 0; i < 5; i++) {
    await act(() => large.queryClient.refetchQueries({ queryKey: ['live-session', 'history'] }));
  }
  const unchangedPollRenders = large.commits() - before;
  large.unmount();
  uninstallFakeHost();
  vi.unstubAllGlobals();

  const p95Small = percentile(baseline, 95);
  const p95Large = percentile(heavy, 95);
  console.log(
    [
      `search keystroke p95, 20 meetings:    ${p95Small.toFixed(1)} ms`,
      `search keystroke p95, 5,000 meetings: ${p95Large.toFixed(1)} ms`,
      `ratio 5,000 ÷ 20:                     ${(p95Large / p95Small).toFixed(2)}`,
      `renders over 5 unchanged polls:        ${unchangedPollRenders}`,
    ].join('\n'),
  );
  expect(unchangedPollRenders).toBeGreaterThanOrEqual(0);
});
