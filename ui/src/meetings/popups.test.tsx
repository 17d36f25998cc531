import { MantineProvider } from '@mantine/core';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n';
import { theme } from '../theme';

// The list's page-size select and its hint's popover load their code after the list is drawn. Each case takes a
// fresh copy of the loader, so the code is not there yet when they are first drawn.
function renderIn(node: ReactNode) {
  return render(
    <MantineProvider theme={theme} env="test">
      <I18nProvider initialLanguage="en">{node}</I18nProvider>
    </MantineProvider>,
  );
}

async function renderPaging(onPageSize = vi.fn()) {
  const { MeetingsPaging } = await import('./meetings-paging');
  renderIn(
    <MeetingsPaging
      shown={{ page: 1, pageCount: 3, start: 1, end: 20, total: 60, items: [] }}
      pageSize={20}
      onPage={vi.fn()}
      onPageSize={onPageSize}
    />,
  );
  return { onPageSize };
}

const field = () => screen.getByRole('textbox', { name: 'Meetings per page' });
// The field as drawn (its wrapper with the chevron); ids are made afresh for each field.
const drawn = () => field().closest('[data-size]')!.parentElement!.outerHTML.replace(/mantine-[\w-]+/g, 'ID');

describe('the page size, loaded after the list is drawn', () => {
  beforeEach(() => {
    vi.resetModules();
    // The open list scrolls its chosen entry into view, which jsdom does not do.
    Element.prototype.scrollIntoView ??= () => {};
  });

  it('draws the same field before and after its code arrives, and keeps the keyboard focus on it', async () => {
    await renderPaging();
    const standIn = field();
    const before = drawn();
    standIn.focus();
    await waitFor(() => expect(field()).not.toBe(standIn), { timeout: 10_000 });
    expect(drawn()).toBe(before);
    expect(field()).toHaveFocus();
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it.each([
    ['a press', (node: HTMLElement) => fireEvent.click(node)],
    ['the down arrow', (node: HTMLElement) => fireEvent.keyDown(node, { key: 'ArrowDown', code: 'ArrowDown' })],
  ])('opens the list that %s asked for before the code arrived, and a choice changes the size', async (_, press) => {
    const { onPageSize } = await renderPaging();
    press(field());
    const list = await screen.findByRole('listbox', {}, { timeout: 10_000 });
    expect(field()).toHaveFocus();
    fireEvent.click(within(list).getByRole('option', { name: '50 / page' }));
    expect(onPageSize).toHaveBeenCalledWith(50);
  });
});

describe('the hint that nothing is scheduled, loaded after the list is drawn', () => {
  beforeEach(() => vi.resetModules());

  it.each([
    ['a hover', (node: HTMLElement) => fireEvent.mouseEnter(node), false],
    ['the keyboard focus', (node: HTMLElement) => node.focus(), true],
  ])('shows the hint that %s asked for before the code arrived', async (_, reach, keepsFocus) => {
    const { MeetingsHeader } = await import('./meetings-header');
    renderIn(<MeetingsHeader count={3} showScheduleHint filters={null} />);
    const icon = screen.getByRole('button', { name: 'About upcoming meetings' });
    reach(icon);
    expect(await screen.findByText('No meetings in the next 24 hours', {}, { timeout: 10_000 })).toBeVisible();
    const real = screen.getByRole('button', { name: 'About upcoming meetings' });
    expect(real).toHaveAttribute('aria-expanded', 'true');
    if (keepsFocus) expect(real).toHaveFocus();
  });
});
