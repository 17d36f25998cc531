import { MantineProvider } from '@mantine/core';
import { render } from '@testing-library/react';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { parseMarkdown } from './logic/markdown';
import { MarkdownView } from './markdown-view';

// What the view may put on the page for an answer: the elements of the Markdown it supports as Mantine draws them,
// and the attributes those carry. Anything else in the output came from the answer text.
const ALLOWED_TAGS = new Set([
  'a', 'blockquote', 'code', 'div', 'em', 'h3', 'h4', 'h5', 'h6', 'li', 'ol', 'p', 'pre', 's', 'span', 'strong', 'ul',
]);
const ALLOWED_ATTRIBUTES = new Set(['class', 'dir', 'href', 'rel', 'role', 'style', 'target']);

// Answer text made of the pieces that matter to the parser (marks, fences, list and quote starts, links of every
// kind, raw HTML), mixed with arbitrary Unicode.
const piece = fc.constantFrom(
  '*', '**', '_', '__', '~~', '`', '```', '```js', '[', ']', '(', ')', '](', '# ', '###### ', '> ', '- ', '+ ', '1. ',
  '---', '\n', '\n\n', '\r\n', ' ', 'word', 'https://example.com/a?b=1', 'mailto:a@b.c', 'javascript:alert(1)',
  'data:text/html,<b>x</b>', '<script>x()</script>', '<img src=x onerror=x()>', '<a href="javascript:x">', '"', "'",
  '&amp;',
);
const answer = fc.oneof(
  fc.array(piece, { maxLength: 40 }).map((parts) => parts.join('')),
  fc.string({ unit: 'binary', maxLength: 200 }),
);

describe('Markdown of untrusted answers', () => {
  it('parses any text without throwing', () => {
    fc.assert(
      fc.property(answer, (text) => {
        expect(() => parseMarkdown(text)).not.toThrow();
      }),
      { numRuns: 1000 },
    );
  });

  it('renders only its own elements, and links only to the web or mail', () => {
    fc.assert(
      fc.property(answer, (text) => {
        const { container, unmount } = render(
          <MantineProvider>
            <MarkdownView content={text} />
          </MantineProvider>,
        );
        try {
          // The provider adds its own style element next to the view; the view's output is its root and below.
          // Blank text draws nothing; any other text must draw the root, or a renamed root would leave nothing to check.
          const root = container.querySelector('.halvern-markdown');
          if (text.trim() === '') {
            expect(root).toBeNull();
            return;
          }
          expect(root, 'the view drew no root for a non-blank answer').not.toBeNull();
          const elements = [root!, ...root!.querySelectorAll('*')];
          for (const element of elements) {
            const tag = element.tagName.toLowerCase();
            expect(ALLOWED_TAGS, tag).toContain(tag);
            for (const { name, value } of element.attributes) {
              if (!name.startsWith('data-')) expect(ALLOWED_ATTRIBUTES, name).toContain(name);
              if (name === 'href') {
                expect(tag).toBe('a');
                expect(['http:', 'https:', 'mailto:']).toContain(new URL(value).protocol);
              }
            }
            if (tag === 'a') expect(element.getAttribute('rel')).toContain('noopener');
          }
        } finally {
          unmount();
        }
      }),
      // Each run renders Mantine in jsdom; a few dozen cover every block and mark, the parse above takes the bulk.
      { numRuns: 40 },
    );
  }, 60_000);
});
