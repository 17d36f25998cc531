import { MantineProvider } from '@mantine/core';
import { render as plainRender, screen } from '@testing-library/react';
import type { ReactElement } from 'react';
import { describe, expect, it } from 'vitest';
import { LiveAnnouncer } from './live-announcer';
import { pendingAnnouncements } from './logic/announcements';

describe('pendingAnnouncements', () => {
  it.each([
    ['a new item', ['a'], [{ id: 'a', text: 'A' }, { id: 'b', text: 'B' }], ['b']],
    ['nothing new', ['a', 'b'], [{ id: 'a', text: 'A' }, { id: 'b', text: 'B' }], []],
    ['items in completion order', [], [{ id: 'b', text: 'B' }, { id: 'a', text: 'A' }], ['b', 'a']],
    ['an item without words yet', [], [{ id: 'a', text: '  ' }], []],
    ['the same id twice in one batch', [], [{ id: 'a', text: 'A' }, { id: 'a', text: 'A again' }], ['a']],
  ])('%s', (_why, heard, items, expected) => {
    expect(pendingAnnouncements(new Set(heard), items).next.map((i) => i.id)).toEqual(expected);
  });
});

const render = (ui: ReactElement) => plainRender(ui, { wrapper: MantineProvider });

describe('LiveAnnouncer', () => {
  const tip = (id: string, text: string) => ({ id, text });

  it('reads each completed item once and not the ones the screen opened with', () => {
    const { rerender } = render(<LiveAnnouncer items={[tip('old', 'Earlier tip')]} />);
    const region = screen.getByRole('status');
    expect(region).toHaveAttribute('aria-live', 'polite');
    expect(region).toBeEmptyDOMElement();

    rerender(<LiveAnnouncer items={[tip('old', 'Earlier tip'), tip('new', 'Ask about the budget')]} />);
    rerender(<LiveAnnouncer items={[tip('old', 'Earlier tip'), tip('new', 'Ask about the budget')]} />);
    expect(region.querySelectorAll('p')).toHaveLength(1);
    expect(region).toHaveTextContent('Ask about the budget');
  });

  it('holds the region busy while an item streams', () => {
    const { rerender } = render(<LiveAnnouncer items={[]} busy />);
    expect(screen.getByRole('status')).toHaveAttribute('aria-busy', 'true');
    rerender(<LiveAnnouncer items={[tip('t1', 'Mention the pilot')]} busy={false} />);
    expect(screen.getByRole('status')).toHaveAttribute('aria-busy', 'false');
    expect(screen.getByRole('status')).toHaveTextContent('Mention the pilot');
  });
});
