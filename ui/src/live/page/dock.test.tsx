import { fireEvent, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { askedTurn } from '../../coaching/testing';
import { renderWithProviders } from '../../testing';
import { Dock, type DockProps } from './dock';
import { tipPosition, FOLLOW_LATEST } from './logic/tips';

function dock(hint: string, id = 'auto-g1-3', more: Partial<DockProps> = {}) {
  const props: DockProps = {
    tip: { id, hint, source: 'auto', transcriptAnchorSeq: 3, createdAt: '2026-03-02T10:05:00Z' },
    tipTime: '01:04',
    position: tipPosition(FOLLOW_LATEST, 1),
    onPrevious: () => {},
    onNext: () => {},
    onJump: () => {},
    thread: [],
    threadOpen: false,
    onToggleThread: () => {},
    draft: '',
    onDraftChange: () => {},
    onSend: () => {},
    sending: false,
    onRetry: () => {},
    boxRef: null,
    ...more,
  };
  return <Dock {...props} />;
}

/** The drawn text of the dock's tip is this many pixels high in full, and five lines show 100 of them. */
function drawnHeight(full: number) {
  vi.spyOn(HTMLElement.prototype, 'scrollHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return this.dataset.testid === 'dock-tip-text' ? full : 0;
  });
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return this.dataset.testid === 'dock-tip-text' ? Math.min(full, 100) : 0;
  });
}

afterEach(() => vi.restoreAllMocks());

describe("the dock's tip text", () => {
  it('offers "Show more" for a tip longer than five lines, and shows all of it in place', () => {
    drawnHeight(260);
    renderWithProviders(dock('A long tip. '.repeat(60)));
    const text = screen.getByTestId('dock-tip-text');
    expect(text).toHaveAttribute('data-line-clamp');
    const more = screen.getByRole('button', { name: 'Show more' });
    expect(more).toHaveAttribute('aria-expanded', 'false');
    fireEvent.click(more);
    expect(text).not.toHaveAttribute('data-line-clamp');
    fireEvent.click(screen.getByRole('button', { name: 'Show less' }));
    expect(text).toHaveAttribute('data-line-clamp');
  });

  it('offers nothing for a tip that fits', () => {
    drawnHeight(60);
    renderWithProviders(dock('Ask about the budget.'));
    expect(screen.queryByRole('button', { name: 'Show more' })).toBeNull();
  });
});

describe("the dock's question thread", () => {
  // Closed when the page opens, its code loads after the dock is drawn: the toggle must still show the questions.
  it('opens on the toggle with the questions and answers of the call, and closes again', async () => {
    function WithToggle() {
      const [open, setOpen] = useState(false);
      return dock('A tip.', undefined, {
        thread: [askedTurn('q1', Date.UTC(2026, 2, 2, 10, 6))],
        threadOpen: open,
        onToggleThread: () => setOpen((o) => !o),
      });
    }
    // The open thread scrolls to its end, which jsdom does not do.
    Element.prototype.scrollTo ??= () => {};
    renderWithProviders(<WithToggle />);
    expect(screen.queryByRole('region', { name: 'Thread' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Thread' }));
    const thread = await screen.findByRole('region', { name: 'Thread' }, { timeout: 10_000 });
    expect(within(thread).getByText('question q1')).toBeInTheDocument();
    expect(within(thread).getByText('answer q1')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Hide thread' }));
    expect(screen.queryByRole('region', { name: 'Thread' })).toBeNull();
  });
});
