import { MantineProvider } from '@mantine/core';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Recording } from '../api';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { I18nProvider } from '../i18n';
import { Player } from '../recording';
import { normaliseSessionReview } from '../review';
import type { Chunk } from './logic/transcript-blocks';
import { PostCallView, type PostCallViewProps } from './post-call-view';

// The view's wiring over a small finished call: what a selection does to the tab and the player, the gap card's
// flag, the rail's search, and the whole-view state that stands in when there is nothing to review.

const playable: Recording = { verdict: 'playable', mediaKind: 'audio', durationSeconds: 300, sizeBytes: 1, createdAt: null };

const completed = normaliseSessionReview({
  analysis: {
    status: 'completed',
    hints: [{ text: 'Ask about the budget owner', atMs: 60_000, lever: 'probingQuestions', outcome: 'not_followed' }],
    keyInsights: [{ text: 'Late trucks cost them $40k', atMs: 120_000, type: 'pain_point' }],
    objections: [{ title: 'Price', text: 'Too expensive for this year', atMs: 200_000 }],
  },
  review: {
    status: 'completed',
    influence: { composite: 6.5, levers: { gravitas: { score: 7 }, empathy: { score: 5 } } },
    stats: { durationMs: 300_000, talkRatio: 0.5, questionCount: 3, longestMonologueMs: 30_000 },
    roster: [{ speakerId: 'rep', name: 'Dana', role: 'rep' }],
  },
  summary: { status: 'completed', chapters: [{ title: 'Intro', startMs: 0 }] },
});

const chunks: Chunk[] = [
  { chunkSeq: 1, speakerId: 'rep', speakerName: 'Dana', isRep: true, text: 'Thanks for joining', startMs: 1_000, endMs: 2_000 },
  { chunkSeq: 2, speakerId: 'b', speakerName: 'Priya', text: 'Happy to be here', startMs: 3_000, endMs: 4_000 },
];

function renderView(overrides: Partial<PostCallViewProps> = {}) {
  const player = new Player();
  const seek = vi.spyOn(player, 'seek');
  const props: PostCallViewProps = {
    review: completed,
    reviewLoading: false,
    recording: playable,
    streamUrl: 'http://127.0.0.1:1/media/a.wav',
    onStreamAddressFailed: () => {},
    downloadButton: <button type="button">Download recording</button>,
    chunks,
    chunksState: 'ready',
    onRetryChunks: () => {},
    repSpeakerId: null,
    player,
    ...overrides,
  };
  render(
    <MantineProvider env="test">
      <I18nProvider initialLanguage="en">
        <PostCallView {...props} />
      </I18nProvider>
    </MantineProvider>,
  );
  return { player, seek };
}

afterEach(() => localStorage.clear());

describe('PostCallView', () => {
  it('selecting a moment in the rail opens its tab, seeks the player and marks its timeline marker', async () => {
    const { seek } = renderView();
    // The markers come in the frame after the one that first shows the timeline, each a button named by its moment.
    expect(document.querySelector('[data-marker]')).toBeNull();
    await waitFor(() => expect(document.querySelectorAll('[data-marker]')).toHaveLength(3));
    expect(screen.getByRole('button', { name: '2:00 · Late trucks cost them $40k' })).toHaveAttribute('data-marker', 'buyer-0');
    fireEvent.click(screen.getByRole('radio', { name: /^All moments 03/ }));
    fireEvent.click(document.querySelector('[data-moment-id="buyer-0"]')!);

    expect(screen.getByRole('tab', { name: /^Insights/ })).toHaveAttribute('aria-selected', 'true');
    expect(seek).toHaveBeenCalledWith(120_000);
    expect(document.querySelector('[data-marker="buyer-0"]')).toHaveAttribute('data-selected');
    expect(screen.getByRole('button', { name: /Pain point/ })).toHaveAttribute('aria-expanded', 'true');
  });

  it('hides the gap card until "Show call gap", remembering the choice', () => {
    renderView();
    expect(screen.getByText(/Biggest gap in the call: Empathy — 1 coaching moment still open/)).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Hide this' }));
    expect(screen.queryByText(/Biggest gap in the call/)).toBeNull();
    expect(localStorage.getItem('halvern.review.biggest-gap.open')).toBe('false');
    fireEvent.click(screen.getByRole('button', { name: 'Show call gap' }));
    expect(screen.getByText(/Biggest gap in the call/)).toBeInTheDocument();
  });

  it('hiding the recording collapses its column but keeps the media element playing into the same player', () => {
    // A window wide enough for the rail to be a column the user can collapse.
    const wide = vi.spyOn(window, 'matchMedia').mockImplementation(
      (query) =>
        ({ matches: query.includes('min-width'), media: query, addEventListener() {}, removeEventListener() {} }) as never,
    );
    const { player } = renderView();
    const media = document.querySelector('audio[data-recording-media]');
    expect(media).not.toBeNull();
    expect(player.getState().ready).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: 'Hide recording' }));
    expect(media!.isConnected).toBe(true);
    expect(player.getState().ready).toBe(true);
    // Out of sight and out of reach: the collapsed column's controls are neither read out nor focusable.
    expect(screen.getByText('Recording', { selector: 'p' }).closest('aside')).toHaveAttribute('inert');
    expect(screen.queryByRole('textbox', { name: 'Search transcript…' })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Show recording' }));
    expect(document.querySelector('audio[data-recording-media]')).toBe(media);
    expect(screen.getByRole('textbox', { name: 'Search transcript…' })).toBeInTheDocument();
    wide.mockRestore();
  });

  describe('"Copy transcript" goes through the page clipboard, then the host', () => {
    const denied = () => Promise.reject(new Error('denied'));
    afterEach(() => {
      uninstallFakeHost();
      vi.unstubAllGlobals();
    });

    it.each<[string, () => Promise<void>, boolean, string]>([
      ['the page writes it', () => Promise.resolve(), true, 'Copied'],
      ['the engine refuses the page, the host writes it', denied, true, 'Copied'],
      ['neither could', denied, false, "Couldn't copy"],
    ])('%s', async (_why, pageWrite, hostWrites, label) => {
      const writeText = vi.fn((_text: string) => pageWrite());
      vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
      const host = installFakeHost();
      host.handle('clipboard|write_text', () => {
        if (!hostWrites) throw new Error('no clipboard');
        return null;
      });
      renderView();
      fireEvent.click(screen.getByRole('button', { name: 'Copy transcript' }));
      expect(await screen.findByRole('button', { name: label })).toBeInTheDocument();
      expect(screen.getByRole('status')).toHaveTextContent(label);
      const written = [...writeText.mock.calls.map(([text]) => text), ...host.callsTo('clipboard|write_text').map((a) => a.text)];
      expect(written[written.length - 1]).toBe('[0:01] Dana: Thanks for joining\n[0:03] Priya: Happy to be here');
    });
  });

  it('offers the download with only the recording, and reads a failed stream address again on request', () => {
    const onStreamAddressFailed = vi.fn();
    renderView({ streamUrl: null, streamAddressFailed: true, onStreamAddressFailed });
    expect(screen.getByRole('button', { name: 'Download recording' })).toBeInTheDocument();
    expect(screen.getByText("Couldn't load the recording")).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(onStreamAddressFailed).toHaveBeenCalledTimes(1);
  });

  it("marks the transcript line the player is in, among a search's lines too", () => {
    // The page lays nothing out: the list is given a height, or it draws no line.
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(400);
    const { player } = renderView();
    const active = () => [...document.querySelectorAll('[data-block-id][data-active]')].map((el) => el.textContent);
    expect(active()).toEqual([]);
    act(() => player.seek(3_500));
    expect(active()).toEqual([expect.stringContaining('Happy to be here')]);
    const search = screen.getByRole('textbox', { name: 'Search transcript…' });
    fireEvent.change(search, { target: { value: 'thanks' } });
    expect(active()).toEqual([]);
    act(() => player.seek(1_500));
    expect(active()).toEqual([expect.stringContaining('Thanks for joining')]);
    fireEvent.change(search, { target: { value: '' } });
    expect(active()).toEqual([expect.stringContaining('Thanks for joining')]);
    height.mockRestore();
  });

  it('searches the rail, says when nothing matches, and clears the search with the mode', () => {
    renderView();
    fireEvent.change(screen.getByRole('textbox', { name: 'Search transcript…' }), { target: { value: 'nothing like it' } });
    expect(screen.getByText('No lines match “nothing like it”.')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('radio', { name: /^All moments 03/ }));
    const search = screen.getByRole('textbox', { name: 'Search moments…' });
    expect(search).toHaveValue('');
    fireEvent.change(search, { target: { value: '3:20' } });
    const list = screen.getByRole('list', { name: 'All moments' });
    expect(within(list).getAllByRole('listitem').map((item) => item.textContent)).toEqual([
      expect.stringContaining('Too expensive for this year'),
    ]);
  });

  it.each([
    [
      'a failed scoring quotes the service error under the recording',
      { analysis: { status: 'completed' }, review: { status: 'failed', reason: 'llm_error', error: 'Model timed out' } },
      'Model timed out',
    ],
    ['a call without customers', { analysis: { status: 'skipped', reason: 'no_buyer' } }, /Nobody from the customer side/],
  ])('%s', (_why, raw, reason) => {
    renderView({ review: normaliseSessionReview(raw), recording: { ...playable, verdict: 'expired' } });
    const card = screen.getByText('Nothing to review for this call').closest('div')!.parentElement!;
    expect(within(card).getByText(reason)).toBeInTheDocument();
    expect(screen.getByText('Recording is no longer available')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Download recording' })).toBeNull();
  });

  // A stream that dropped or failed is not a call without a transcript.
  it.each([
    { state: 'ready', lines: [], shown: 'No transcript was saved for this call.', absent: "Couldn't load the transcript" },
    { state: 'reconnecting', lines: [], shown: 'Reconnecting…', absent: 'No transcript was saved for this call.' },
    { state: 'failed', lines: [], shown: "Couldn't load the transcript", absent: 'No transcript was saved for this call.' },
    // Lines that came before the drop stay, with the stream's state above them.
    { state: 'failed', lines: chunks, shown: "Couldn't load the transcript", absent: 'No transcript was saved for this call.' },
  ] as const)('transcript column, stream $state with $lines.length lines', ({ state, lines, shown, absent }) => {
    const onRetryChunks = vi.fn();
    renderView({ chunks: lines, chunksState: state, onRetryChunks });
    expect(screen.getByText(shown)).toBeInTheDocument();
    expect(screen.queryByText(absent)).toBeNull();
    if (state !== 'failed') return;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(onRetryChunks).toHaveBeenCalledTimes(1);
  });
});
