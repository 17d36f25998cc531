import { fireEvent, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../../testing';
import type { TranscriptChunk } from '../logic/types';
import { type JumpRequest, TranscriptList, type TranscriptListProps } from './transcript-list';

const chunks: TranscriptChunk[] = Array.from({ length: 40 }, (_, i) => ({
  chunkSeq: i + 1,
  speakerId: 'spk_1',
  speakerName: 'Marcus Bell',
  text: `line ${i + 1}`,
  startMs: i * 5000,
  endMs: null,
}));

function list(jump: JumpRequest | null) {
  const props: TranscriptListProps = {
    chunks,
    status: 'open',
    tipsByAnchor: new Map(),
    pendingAnchors: new Set(),
    highlightedTipId: null,
    repSpeakerId: null,
    live: false,
    dockHeight: 120,
    anchor: null,
    onAnchorChange: () => {},
    jump,
    onFocusTip: () => {},
    onAskAbout: () => {},
  };
  return <TranscriptList {...props} />;
}

afterEach(() => {
  vi.restoreAllMocks();
});

/** The page's part: it keeps the request while another tab shows, and the list comes and goes with the tab. */
function Page() {
  const [jump, setJump] = useState<JumpRequest | null>(null);
  const [shown, setShown] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setJump({ chunkSeq: 12, nonce: (jump?.nonce ?? 0) + 1 })}>
        jump
      </button>
      <button type="button" onClick={() => setShown((s) => !s)}>
        tab
      </button>
      {shown ? list(jump) : null}
    </>
  );
}

describe('"Jump to moment" in the transcript', () => {
  it('moves the view once per request: the list shown again after another tab stays where it is', () => {
    const scrollTo = vi.fn();
    Object.defineProperty(HTMLElement.prototype, 'scrollTo', { configurable: true, value: scrollTo });
    const smooth = () => scrollTo.mock.calls.filter(([options]) => (options as ScrollToOptions)?.behavior === 'smooth').length;
    renderWithProviders(<Page />);
    expect(smooth()).toBe(0);

    fireEvent.click(screen.getByRole('button', { name: 'jump' }));
    expect(smooth()).toBe(1);

    // Summary, then back to Live.
    fireEvent.click(screen.getByRole('button', { name: 'tab' }));
    fireEvent.click(screen.getByRole('button', { name: 'tab' }));
    expect(smooth()).toBe(1);

    fireEvent.click(screen.getByRole('button', { name: 'jump' }));
    expect(smooth()).toBe(2);
  });
});
