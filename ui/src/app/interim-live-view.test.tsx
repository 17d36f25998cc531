import { act, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { authStore } from '../auth/auth-store';
import { installFakeHost, uninstallFakeHost, type FakeHost } from '../host/testing/fake-host';
import { fakeRelay, message, type RelayOutcome } from '../live/testing/fake-relay';
import { stubFetch, text } from '../testing/fetch';
import { renderApp } from './testing/render-app';

let host: FakeHost;

beforeEach(() => {
  for (const level of ['log', 'debug', 'warn'] as const) vi.spyOn(console, level).mockImplementation(() => {});
  host = installFakeHost({ windows: ['main'] });
  authStore.reset();
  authStore.setAccessToken('token');
  const workspace = { organizationId: 'org-1', name: 'Northwind Sales', slug: null, roleTitle: 'Member' };
  authStore.setWorkspaces([workspace], 'org-1');
  authStore.setBootstrapped();
  stubFetch(() => text('offline', 503));
});

afterEach(() => {
  uninstallFakeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const chunk = (chunkSeq: number, speakerName: string, startMs: number, words: string) =>
  message(
    'transcript.chunk',
    { chunkSeq, speakerId: `spk_${chunkSeq}`, speakerName, text: words, startMs, endMs: null },
    String(chunkSeq),
  );

/** The live route with a relay that plays `transcript` and `coaching` on the first connect of each stream. */
function renderLive(transcript: RelayOutcome, coaching: RelayOutcome) {
  const relay = fakeRelay(host, (_index, call) => (call.url.includes('/stream/transcript') ? transcript : coaching));
  renderApp('/live/evt_1', { isLoggedIn: true, accessToken: 'token' });
  return relay;
}

describe('InterimLiveView', () => {
  it('shows the transcript in order with speaker and start time, the tips newest first and the buyers', async () => {
    renderLive(
      {
        messages: [
          chunk(1, 'Priya', 7_020, 'Hello there.'),
          chunk(3, 'Marcus', 65_400, 'Late, sorry.'),
          chunk(2, 'Ana', 12_540, 'Welcome.'),
        ],
        hold: true,
      },
      {
        messages: [
          message('coaching.buyers', {
            buyers: [{ name: 'Priya Natarajan', jobTitle: 'VP of Operations', compatibilityScore: 62 }],
          }),
          message('coaching.turn', { source: 'auto', generationId: 'g1', suggestionText: 'First tip' }),
          message('coaching.turn', {
            source: 'ask',
            askId: '7',
            message: 'Budget?',
            suggestionText: 'Ask who signs off',
          }),
        ],
        hold: true,
      },
    );

    const lines = within(await screen.findByRole('list', { name: 'Transcript' })).getAllByRole('listitem');
    expect(lines.map((line) => line.textContent)).toEqual([
      'Priya 0:07 Hello there.',
      'Ana 0:12 Welcome.',
      'Marcus 1:05 Late, sorry.',
    ]);
    const tips = within(screen.getByRole('list', { name: 'Tips' })).getAllByRole('listitem');
    expect(tips.map((tip) => tip.textContent)).toEqual(['You asked: Budget?Ask who signs off', 'First tip']);
    expect(within(screen.getByRole('list', { name: 'Buyers' })).getByRole('listitem')).toHaveTextContent(
      /Priya Natarajan 62% match\s*VP of Operations/,
    );
    expect(screen.getAllByRole('status').map((s) => s.textContent)).toEqual(
      expect.arrayContaining(['Transcript: live', 'Coaching: live']),
    );
  });

  it('shows a tip while it is written and only in the list once it is finished', async () => {
    const relay = renderLive(
      { hold: true },
      {
        messages: [
          message('coaching.pending', { source: 'auto', generationId: 'g2', transcriptAnchorSeq: 6 }),
          message('coaching.delta', { delta: 'Put a number ', generationId: 'g2', transcriptAnchorSeq: 6 }),
          message('coaching.delta', { delta: 'on the pain', generationId: 'g2', transcriptAnchorSeq: 6 }),
        ],
        hold: true,
      },
    );
    const writing = await screen.findByRole('region', { name: 'Tip being written' });
    expect(writing).toHaveTextContent('Put a number on the pain');
    expect(screen.queryByRole('list', { name: 'Tips' })).not.toBeInTheDocument();

    const coaching = relay.connects.find((c) => c.url.includes('/stream/coaching'))!;
    const text = 'Put a number on the pain';
    const finished = { source: 'auto', generationId: 'g2', transcriptAnchorSeq: 6, suggestionText: text };
    act(() => relay.send(coaching.streamId, message('coaching.turn', finished)));
    await waitFor(() => expect(screen.queryByRole('region', { name: 'Tip being written' })).not.toBeInTheDocument());
    const tips = within(screen.getByRole('list', { name: 'Tips' })).getAllByRole('listitem');
    expect(tips.map((tip) => tip.textContent)).toEqual([text]);
  });

  it.each([
    ['a refused refresh', { fail: 'SSE_UNAUTHORIZED' }, /Your session has expired/],
    [
      'a failed request',
      { fail: 'SSE request failed: 502 Bad Gateway' },
      /Reconnecting…\s*SSE request failed: 502 Bad Gateway/,
    ],
  ])('tells the user about %s', async (_why, transcript: RelayOutcome, notice) => {
    // No device token in the session record: a refresh gives nothing and the stream stops for good.
    renderLive(transcript, { hold: true });
    expect(await screen.findByRole('alert')).toHaveTextContent(notice);
  });
});
