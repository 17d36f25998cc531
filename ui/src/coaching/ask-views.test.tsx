import { act, fireEvent, renderHook, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AskResponse } from '../api';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { renderWithProviders } from '../testing';
import { SuggestedQuestions } from './dock-questions';
import { PENDING_ANSWER } from './logic/ask-turns';
import { MarkdownView } from './markdown-view';
import { MessageView } from './message-view';
import { QuestionBox } from './question-box';
import { QuestionTurn } from './question-turn';
import { useAskWithPlaceholder } from './use-ask-with-placeholder';

describe('untrusted answer text', () => {
  it('never becomes markup: tags stay text, unsafe links lose their target, safe ones open apart', () => {
    const hostile = [
      '<script>window.pwned = 1</script>',
      '<img src=x onerror="window.pwned = 1">',
      '[click me](javascript:window.pwned=1) and [docs](https://example.com/guide)',
      '```html',
      '<iframe src="https://evil.example"></iframe>',
      '```',
    ].join('\n\n');
    const { container } = renderWithProviders(<MarkdownView content={hostile} />);
    expect(container.querySelector('script, img, iframe')).toBeNull();
    expect(container.textContent).toContain('<script>window.pwned = 1</script>');
    expect(container.textContent).toContain('<iframe src="https://evil.example"></iframe>');
    const links = [...container.querySelectorAll('a')];
    expect(links.map((a) => a.getAttribute('href'))).toEqual(['https://example.com/guide']);
    expect(links[0]).toHaveAttribute('target', '_blank');
    expect(links[0]).toHaveAttribute('rel', 'noopener noreferrer');
    expect(container.textContent).toContain('click me and docs');
    expect((window as { pwned?: number }).pwned).toBeUndefined();
  });

  it.each([
    ['https://example.com/guide', 'https://example.com/guide'],
    ['mailto:marcus@northwind.example', 'mailto:marcus@northwind.example'],
  ])('opens the link %s through the host, not in a window of its own', (target, opened) => {
    const host = installFakeHost().handle('opener|open_url', () => null);
    try {
      renderWithProviders(<MarkdownView content={`See [the guide](${target}).`} />);
      const link = screen.getByRole('link', { name: 'the guide' });
      // fireEvent returns false when a handler prevented the default: the page asked the engine for nothing.
      expect(fireEvent.click(link)).toBe(false);
      expect(host.callsTo('opener|open_url')).toEqual([{ url: opened }]);
    } finally {
      uninstallFakeHost();
    }
  });

  it('shows an answer still to come as "Generating…" and a finished one cleaned, with its copy button', () => {
    const pending = renderWithProviders(<MessageView role="assistant" content="" streaming />);
    expect(screen.getByText('Generating…')).toBeInTheDocument();
    pending.unmount();
    renderWithProviders(
      <MessageView role="assistant" content={'**Offer a pilot.** {"conversationEnded": true}'} createdAt="2026-03-02T10:05:00Z" />,
    );
    expect(screen.getByText('Offer a pilot.').tagName).toBe('STRONG');
    expect(screen.queryByText(/conversationEnded/)).toBeNull();
    expect(screen.getByRole('button', { name: 'Copy' })).toBeInTheDocument();
  });
});

describe('the copy button of answers, tips and questions', () => {
  afterEach(() => {
    uninstallFakeHost();
    vi.unstubAllGlobals();
  });

  it.each([
    { why: 'the page may write the clipboard', page: 'writes', host: 'writes', says: 'Copied', hostCalls: 0 },
    { why: 'the engine refuses the page: the host writes it', page: 'refuses', host: 'writes', says: 'Copied', hostCalls: 1 },
    { why: 'neither could: it says so', page: 'refuses', host: 'fails', says: "Couldn't copy", hostCalls: 1 },
  ])('$why', async ({ page, host: hostAnswer, says, hostCalls }) => {
    const pageWrite = vi.fn(() => (page === 'writes' ? Promise.resolve() : Promise.reject(new Error('Write permission denied'))));
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: pageWrite } });
    const host = installFakeHost().handle('clipboard|write_text', () => {
      if (hostAnswer === 'fails') throw new Error('no clipboard');
      return null;
    });
    renderWithProviders(<MessageView role="assistant" content="Offer a **pilot**." createdAt="2026-03-02T10:05:00Z" />);
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    expect(await screen.findByRole('button', { name: says })).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent(says);
    expect(pageWrite).toHaveBeenCalledWith('Offer a **pilot**.');
    expect(host.callsTo('clipboard|write_text')).toEqual(Array(hostCalls).fill({ text: 'Offer a **pilot**.' }));
  });
});

function Box({ onSend, sendHeld = false }: { onSend: (text: string) => void; sendHeld?: boolean }) {
  const [value, setValue] = useState('');
  return (
    <>
      <QuestionBox value={value} onChange={setValue} onSend={onSend} sendHeld={sendHeld} placeholder="Ask" ariaLabel="Ask Orin" submitAria="Send message" />
      <SuggestedQuestions onPick={setValue} />
    </>
  );
}

describe('the question box', () => {
  it('sends the trimmed text on Enter, makes a new line on Shift+Enter, and refuses blank text', () => {
    const onSend = vi.fn();
    renderWithProviders(<Box onSend={onSend} />);
    const box = screen.getByRole('textbox', { name: 'Ask Orin' });
    expect(screen.getByRole('button', { name: 'Send message' })).toBeDisabled();
    fireEvent.change(box, { target: { value: '   ' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    fireEvent.change(box, { target: { value: '  Why now?  ' } });
    fireEvent.keyDown(box, { key: 'Enter', shiftKey: true });
    expect(onSend).not.toHaveBeenCalled();
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(onSend).toHaveBeenCalledWith('Why now?');
  });

  it('stays typeable while an answer is pending, holding only the sending, and keeps the focus after a send', () => {
    const onSend = vi.fn();
    const view = renderWithProviders(<Box onSend={onSend} sendHeld />);
    const box = screen.getByRole('textbox', { name: 'Ask Orin' });
    expect(box).toBeEnabled();
    fireEvent.change(box, { target: { value: 'And the budget?' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(onSend).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Send message' })).toBeDisabled();
    expect(box).toHaveValue('And the budget?');

    view.unmount();
    renderWithProviders(<Box onSend={onSend} />);
    fireEvent.change(screen.getByRole('textbox', { name: 'Ask Orin' }), { target: { value: 'And the budget?' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send message' }));
    expect(onSend).toHaveBeenCalledWith('And the budget?');
    expect(screen.getByRole('textbox', { name: 'Ask Orin' })).toHaveFocus();
  });

  it('keeps the first 2000 characters of a long paste', () => {
    renderWithProviders(<Box onSend={vi.fn()} />);
    const box = screen.getByRole('textbox', { name: 'Ask Orin' });
    fireEvent.change(box, { target: { value: 'x'.repeat(2500) } });
    expect((box as HTMLTextAreaElement).value).toHaveLength(2000);
  });

  it('puts a suggested question into the box in place of its text, without sending', () => {
    const onSend = vi.fn();
    renderWithProviders(<Box onSend={onSend} />);
    const box = screen.getByRole('textbox', { name: 'Ask Orin' });
    fireEvent.change(box, { target: { value: 'my own words' } });
    fireEvent.click(screen.getByRole('button', { name: 'Suggest a close' }));
    expect(box).toHaveValue('Suggest a closing line based on the conversation so far.');
    expect(onSend).not.toHaveBeenCalled();
  });
});

describe('asking with a placeholder answer', () => {
  function setup(send: (id: string, org: string, message: string) => Promise<AskResponse>) {
    return renderHook(() =>
      useAskWithPlaceholder({ calendarEventId: 'evt_1', organizationId: 'org_1', noAnswerText: '(No response)', send }),
    );
  }

  it('shows the question at once and fills in the answer with its ask id', async () => {
    let answer!: (value: unknown) => void;
    const send = vi.fn(() => new Promise<AskResponse>((resolve) => (answer = resolve as (value: unknown) => void)));
    const hook = setup(send);
    let done!: Promise<void>;
    act(() => {
      done = hook.result.current.ask('  Why now? ');
    });
    expect(send).toHaveBeenCalledWith('evt_1', 'org_1', 'Why now?');
    expect(hook.result.current.sending).toBe(true);
    expect(hook.result.current.localTurns).toMatchObject([{ hint: PENDING_ANSWER, message: 'Why now?' }]);
    await act(async () => {
      answer({ askId: '9' });
      await done;
    });
    expect(hook.result.current.sending).toBe(false);
    expect(hook.result.current.localTurns).toMatchObject([{ id: 'ask-9', hint: '(No response)' }]);
  });

  it('keeps a failed question as unsent, and sends it again in its place on retry', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const send = vi
      .fn<(id: string, org: string, message: string) => Promise<AskResponse>>()
      .mockRejectedValueOnce(new Error('API 500: /live-session/evt_1/coaching/ask — boom'))
      .mockResolvedValueOnce({ askId: '4', hint: 'Because the quarter ends.' });
    const hook = setup(send);
    await act(() => hook.result.current.ask('Why now?'));
    expect(hook.result.current.localTurns).toMatchObject([{ message: 'Why now?', hint: '', sendFailed: true }]);
    expect(hook.result.current.sending).toBe(false);

    await act(() => hook.result.current.retry(hook.result.current.localTurns[0]));
    expect(send).toHaveBeenLastCalledWith('evt_1', 'org_1', 'Why now?');
    expect(hook.result.current.localTurns).toEqual([
      expect.objectContaining({ id: 'ask-4', message: 'Why now?', hint: 'Because the quarter ends.' }),
    ]);
    expect(hook.result.current.localTurns[0].sendFailed).toBeUndefined();
    vi.restoreAllMocks();
  });

  it('shows an unsent question with "Couldn\'t send — Try again", the link sending it again', () => {
    const onRetry = vi.fn();
    const turn = { id: 'local_1', hint: '', source: 'ask' as const, message: 'Why now?', createdAt: '2026-03-02T10:05:00Z', sendFailed: true };
    const view = renderWithProviders(<QuestionTurn turn={turn} onRetry={onRetry} />);
    expect(screen.getByRole('alert')).toHaveTextContent("Couldn't send — Try again");
    expect(screen.getByText('Why now?')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(onRetry).toHaveBeenCalledWith(turn);
    view.unmount();
    renderWithProviders(<QuestionTurn turn={turn} onRetry={onRetry} retryHeld />);
    expect(screen.getByRole('button', { name: 'Try again' })).toBeDisabled();
  });
});
