import { MantineProvider } from '@mantine/core';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { createRef } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { DeferredTooltip } from './deferred-tooltip';

// One page-wide load: the first case switches every tooltip of the module, so the cases share one render.
describe('DeferredTooltip', () => {
  it('loads on the first focus, keeps focus where it was, and then opens like the real one', async () => {
    const ownRef = createRef<HTMLButtonElement>();
    const onFocus = vi.fn();
    const events = { hover: true, focus: true, touch: false };
    render(
      <MantineProvider>
        <DeferredTooltip label="Close the widget" events={events}>
          <button type="button" onFocus={onFocus}>
            Close
          </button>
        </DeferredTooltip>
        <DeferredTooltip label="Switch look" events={events}>
          <button type="button" ref={ownRef}>
            Look
          </button>
        </DeferredTooltip>
      </MantineProvider>,
    );
    // A keyboard user reaches a target before any tooltip code is here.
    const close = screen.getByRole('button', { name: 'Close' });
    close.focus();
    expect(onFocus).toHaveBeenCalledTimes(1);

    // Every target is drawn afresh inside the real tooltip; focus comes back to the one that had it (the real engine
    // then opens its tooltip, which the e2e keyboard walk sees; jsdom never matches :focus-visible) and the other
    // target's own ref follows it.
    await waitFor(() => expect(screen.getByRole('button', { name: 'Close' })).not.toBe(close));
    expect(screen.getByRole('button', { name: 'Close' })).toHaveFocus();
    expect(ownRef.current).toBe(screen.getByRole('button', { name: 'Look' }));

    fireEvent.mouseEnter(screen.getByRole('button', { name: 'Look' }));
    await waitFor(() => expect(screen.getByText('Switch look')).toBeVisible());
    // Both tooltips draw into one container, not one each.
    expect(document.querySelectorAll('[data-portal]')).toHaveLength(1);
  });
});
