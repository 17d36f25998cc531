import { MantineProvider } from '@mantine/core';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { I18nProvider } from '../i18n';
import { CopyMomentLink, MomentLinkMeeting } from './copy-moment-link';

vi.spyOn(console, 'error').mockImplementation(() => undefined);

function renderLink(meeting: string | null, onRowClick = vi.fn()) {
  render(
    <MantineProvider env="test">
      <I18nProvider initialLanguage="en">
        <MomentLinkMeeting.Provider value={meeting}>
          {/* The line around the button seeks on a click. */}
          <div onClick={onRowClick}>
            <CopyMomentLink atMs={61_500} />
          </div>
        </MomentLinkMeeting.Provider>
      </I18nProvider>
    </MantineProvider>,
  );
  return onRowClick;
}

async function waitForNoTooltip() {
  await vi.waitFor(() => expect(screen.queryByRole('tooltip')).toBeNull());
}

describe('"Copy link to this moment"', () => {
  afterEach(() => {
    uninstallFakeHost();
    vi.unstubAllGlobals();
  });

  it.each([
    ['the host writes it when the page may not', true, 'Link copied'],
    ['neither the page nor the host could', false, "Couldn't copy"],
  ])('%s', async (_why, hostWrites, said) => {
    const writeText = vi.fn((_text: string) => Promise.reject(new Error('denied')));
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    const host = installFakeHost();
    host.handle('clipboard|write_text', () => {
      if (!hostWrites) throw new Error('no clipboard');
      return null;
    });
    const onRowClick = renderLink('evt:1');
    fireEvent.click(screen.getByRole('button', { name: 'Copy link to this moment' }));
    expect(await screen.findByRole('status')).toHaveTextContent(said);
    expect(writeText).toHaveBeenCalledWith('halvern://live/evt%3A1?tab=analysis&t=61500');
    if (hostWrites) expect(host.callsTo('clipboard|write_text')).toEqual([{ text: 'halvern://live/evt%3A1?tab=analysis&t=61500' }]);
    // Copying the link does not also seek.
    expect(onRowClick).not.toHaveBeenCalled();
  });

  it('names itself in a tooltip once the keyboard focus or the resting pointer reaches it, and keeps the focus', async () => {
    installFakeHost();
    renderLink('evt:1');
    const button = screen.getByRole('button', { name: 'Copy link to this moment' });
    // Drawn with the line, the button has no tooltip yet.
    expect(screen.queryByRole('tooltip')).toBeNull();
    act(() => button.focus());
    expect(await screen.findByRole('tooltip')).toHaveTextContent('Copy link to this moment');
    // Drawing the tooltip did not draw the button afresh: the focus is where the user put it.
    expect(document.activeElement).toBe(button);
    act(() => button.blur());
    await waitForNoTooltip();

    vi.useFakeTimers();
    try {
      fireEvent.pointerEnter(button);
      act(() => vi.advanceTimersByTime(100));
      expect(screen.queryByRole('tooltip')).toBeNull();
      act(() => vi.advanceTimersByTime(300));
    } finally {
      vi.useRealTimers();
    }
    expect(await screen.findByRole('tooltip')).toHaveTextContent('Copy link to this moment');
    fireEvent.pointerLeave(button);
    await waitForNoTooltip();
  });

  it('is not offered outside a meeting', () => {
    installFakeHost();
    renderLink(null);
    expect(screen.queryByRole('button', { name: 'Copy link to this moment' })).toBeNull();
  });
});
