import { MantineProvider } from '@mantine/core';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Recording } from '../api';
import { authStore } from '../session';
import { installFakeHost, uninstallFakeHost, type FakeHost } from '../host/testing';
import { I18nProvider } from '../i18n';
import { deferred, json, stubFetch } from '../testing';
import { DownloadRecordingButton } from './download-button';
import { Player } from './player';
import { RecordingCard } from './recording-card';

// The recording card when the media element fails (an address that expired mid-play, a format the engine cannot
// decode) and the download button's states against the host.

const playable: Recording = { verdict: 'playable', mediaKind: 'audio', durationSeconds: 60, sizeBytes: 1, createdAt: null };

function wrap(ui: React.ReactElement) {
  return render(
    <MantineProvider env="test">
      <I18nProvider initialLanguage="en">{ui}</I18nProvider>
    </MantineProvider>,
  );
}

describe('RecordingCard', () => {
  it('asks for a fresh address once and resumes there; failing again before loading, it names the format', () => {
    const player = new Player();
    const onAddressFailed = vi.fn();
    const props = { recording: playable, player, onAddressFailed };
    const view = wrap(<RecordingCard {...props} streamUrl="http://127.0.0.1:1/a.wav" />);
    const first = document.querySelector('audio')!;
    Object.defineProperty(first, 'currentTime', { configurable: true, writable: true, value: 42 });
    first.dispatchEvent(new Event('timeupdate'));
    expect(player.getState().currentMs).toBe(42_000);

    fireEvent.error(first);
    expect(onAddressFailed).toHaveBeenCalledTimes(1);

    view.rerender(
      <MantineProvider env="test">
        <I18nProvider initialLanguage="en">
          <RecordingCard {...props} streamUrl="http://127.0.0.1:1/b.wav" />
        </I18nProvider>
      </MantineProvider>,
    );
    const fresh = document.querySelector('audio')!;
    expect(fresh.getAttribute('src')).toBe('http://127.0.0.1:1/b.wav');
    fireEvent.loadedMetadata(fresh);
    expect(fresh.currentTime).toBe(42);

    // A later failure of the fresh address is again an expiry (it had loaded), not a format problem.
    fireEvent.error(fresh);
    expect(onAddressFailed).toHaveBeenCalledTimes(2);
    fireEvent.error(fresh);
    expect(screen.getByText(/This recording's format can't be played here/)).toBeInTheDocument();
    expect(document.querySelector('audio')).toBeNull();
    expect(player.getState().ready).toBe(false);
  });

  it.each([
    ['failed', 'Recording could not be saved'],
    ['expired', 'Recording is no longer available'],
    ['disabled', 'Recording is turned off for this organization'],
    ['none', 'No recording was kept for this call'],
    ['processing', 'Recording is still processing'],
  ] as const)('a %s recording reads "%s"', (verdict, text) => {
    wrap(<RecordingCard recording={{ ...playable, verdict }} streamUrl={null} player={new Player()} onAddressFailed={() => {}} />);
    expect(screen.getByText(text)).toBeInTheDocument();
  });
});

describe('player keys and speed', () => {
  afterEach(() => localStorage.clear());

  function setUp() {
    const player = new Player();
    wrap(
      <>
        <input aria-label="Search transcript" />
        <button type="button">Wider</button>
        <RecordingCard recording={playable} player={player} onAddressFailed={() => {}} streamUrl="http://127.0.0.1:1/a.wav" />
      </>,
    );
    const media = document.querySelector('audio')!;
    Object.defineProperty(media, 'duration', { configurable: true, value: 60 });
    Object.defineProperty(media, 'paused', { configurable: true, writable: true, value: true });
    media.currentTime = 10;
    const play = vi.spyOn(media, 'play').mockImplementation(() => Promise.resolve());
    return { player, media, play };
  }

  it('Space plays, the arrows seek (Shift farther, never past the ends), and a text field or a button keeps its keys', () => {
    const { media, play } = setUp();
    fireEvent.keyDown(document.body, { key: ' ' });
    expect(play).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(document.body, { key: 'ArrowRight' });
    expect(media.currentTime).toBe(15);
    fireEvent.keyDown(document.body, { key: 'ArrowLeft', shiftKey: true });
    expect(media.currentTime).toBe(0);
    media.currentTime = 50;
    fireEvent.keyDown(document.body, { key: 'ArrowRight', shiftKey: true });
    expect(media.currentTime).toBe(60);

    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Search transcript' }), { key: 'ArrowLeft' });
    fireEvent.keyDown(screen.getByRole('button', { name: 'Wider' }), { key: ' ' });
    expect(media.currentTime).toBe(60);
    expect(play).toHaveBeenCalledTimes(1);
  });

  it('"?" lists the keys, and the speed chosen is applied and remembered', () => {
    const { media } = setUp();
    fireEvent.keyDown(document.body, { key: '?', shiftKey: true });
    const list = screen.getByRole('dialog', { name: 'Player keys' });
    expect(list).toHaveTextContent('Shift + →Forward 15 seconds');

    fireEvent.click(screen.getByRole('radio', { name: '1.5×' }));
    expect(media.playbackRate).toBe(1.5);
    expect(localStorage.getItem('halvern.review.playback-rate')).toBe('"1.5"');
  });
});

describe('DownloadRecordingButton', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost();
    authStore.setAccessToken('tok');
    stubFetch(() => json({ url: 'http://127.0.0.1:1/media/x.wav' }));
  });
  afterEach(() => {
    uninstallFakeHost();
    authStore.reset();
    vi.unstubAllGlobals();
  });

  it('shows progress, turns red on a failure until the next press, and says where the file was saved', async () => {
    const saving = deferred<unknown>();
    let attempt = 0;
    host.handle('download_recording', (args) => {
      attempt += 1;
      if (attempt === 1) throw new Error('the download failed: connection reset');
      expect(args).toMatchObject({ url: 'http://127.0.0.1:1/media/x.wav', fileName: 'Acme call' });
      return saving.promise;
    });
    wrap(<DownloadRecordingButton calendarEventId="evt_1" organizationId="org_1" meetingTitle="Acme call" />);

    fireEvent.click(screen.getByRole('button', { name: 'Download recording' }));
    const failed = await screen.findByRole('button', { name: 'Download failed — try again' });

    fireEvent.click(failed);
    await vi.waitFor(() => expect(attempt).toBe(2));
    const downloadId = host.callsTo('download_recording')[1].downloadId;
    act(() => host.emit('download:progress', { downloadId, received: 420, total: 1000 }));
    expect(await screen.findByRole('button', { name: 'Downloading… 42%' })).toBeDisabled();

    await act(async () => saving.resolve({ path: '/home/u/Downloads/Acme call.wav', fileName: 'Acme call.wav' }));
    expect(await screen.findByText(/Saved to Downloads as Acme call\.wav/)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Download recording' })).toBeEnabled();
  });

  it('fails at once without an organization, without asking the service', async () => {
    const calls = stubFetch(() => json({}));
    wrap(<DownloadRecordingButton calendarEventId="evt_1" organizationId={null} meetingTitle={null} />);
    fireEvent.click(screen.getByRole('button', { name: 'Download recording' }));
    expect(await screen.findByRole('button', { name: 'Download failed — try again' })).toBeInTheDocument();
    expect(calls).toHaveLength(0);
  });
});
