import { Button, Loader, MantineProvider } from '@mantine/core';
import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { theme } from './theme';

describe('the app’s loaders', () => {
  afterEach(() => vi.useRealTimers());

  it('step on the shared clock instead of spinning, keeping what the screen says about them', () => {
    vi.useFakeTimers();
    const { container } = render(
      <MantineProvider theme={theme}>
        <Loader size="sm" color="teal" role="status" aria-label="Loading" />
        <Button loading>Send</Button>
      </MantineProvider>,
    );
    const loaders = container.querySelectorAll<HTMLElement>('.halvern-stepped-loader');
    // The one asked for by name, and the one inside the busy button.
    expect(loaders).toHaveLength(2);
    expect(screen.getByRole('status', { name: 'Loading' })).toBe(loaders[0]);
    expect(loaders[0].children).toHaveLength(3);
    expect(container.querySelector('svg, [class*="dots"], [class*="bars"]')).toBeNull();
    const before = loaders[0].dataset.pulse;
    // The pulse steps on whole seconds of the clock, so a full second always reaches the next step.
    act(() => vi.advanceTimersByTime(1000));
    expect(loaders[0].dataset.pulse).not.toBe(before);
  });
});
