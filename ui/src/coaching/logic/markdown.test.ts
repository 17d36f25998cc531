import { describe, expect, it } from 'vitest';
import { parseInline, parseMarkdown, safeHref, type Block, type Inline } from './markdown';

const text = (t: string): Inline => ({ type: 'text', text: t });
const p = (...children: Inline[]): Block => ({ type: 'paragraph', children });

describe('the message Markdown: blocks', () => {
  it.each<[string, string, Block[]]>([
    ['blank text', ' \n\t\n', []],
    ['CR LF and lone CR become line feeds', 'a\r\nb\rc', [p(text('a\nb\nc'))]],
    ['a heading level from one to six', '## Next steps', [{ type: 'heading', level: 2, children: [text('Next steps')] }]],
    ['seven hashes are a paragraph', '####### x', [p(text('####### x'))]],
    ['a hash without a space is a paragraph', '#tag', [p(text('#tag'))]],
    ['rules of three or more', '---\n ***\n_____', [{ type: 'rule' }, { type: 'rule' }, { type: 'rule' }]],
    ['spaced stars are a bullet, not a rule', '* * *', [{ type: 'list', ordered: false, items: [[{ type: 'em', children: [text(' ')] }]] }]],
    [
      'a fenced code block keeps its text as it is, up to the closing fence',
      '```ts \n**not bold**\n<b>x</b>\n```\nafter',
      [{ type: 'code', language: 'ts', text: '**not bold**\n<b>x</b>' }, p(text('after'))],
    ],
    ['an unclosed fence runs to the end', '```\na\nb', [{ type: 'code', language: null, text: 'a\nb' }]],
    ['consecutive quote lines are one quote', '> one\n>two\n  > three', [{ type: 'quote', children: [text('one\ntwo\nthree')] }]],
    [
      'a numbered list ends at a bulleted line',
      '1. first\n2. second\n- other',
      [
        { type: 'list', ordered: true, items: [[text('first')], [text('second')]] },
        { type: 'list', ordered: false, items: [[text('other')]] },
      ],
    ],
    ['bullets of all three kinds', '- a\n* b\n+ c', [{ type: 'list', ordered: false, items: [[text('a')], [text('b')], [text('c')]] }]],
    [
      'a paragraph runs to a blank line or the start of another block',
      'one\ntwo\n\nthree\n# Head',
      [p(text('one\ntwo')), p(text('three')), { type: 'heading', level: 1, children: [text('Head')] }],
    ],
  ])('%s', (_name, source, blocks) => {
    expect(parseMarkdown(source)).toEqual(blocks);
  });
});

describe('the message Markdown: inline marks', () => {
  it.each<[string, Inline[]]>([
    ['**bold** and *italic*', [{ type: 'strong', children: [text('bold')] }, text(' and '), { type: 'em', children: [text('italic')] }]],
    ['__b__ _i_ ~~s~~', [
      { type: 'strong', children: [text('b')] },
      text(' '),
      { type: 'em', children: [text('i')] },
      text(' '),
      { type: 'strike', children: [text('s')] },
    ]],
    ['**open without a partner', [text('**open without a partner')]],
    ['empty **** stays', [text('empty **** stays')]],
    ['a `code *not em*` span', [text('a '), { type: 'code', text: 'code *not em*' }, text(' span')]],
    ['[the **deal**](https://example.com/x)', [
      { type: 'link', href: 'https://example.com/x', children: [text('the '), { type: 'strong', children: [text('deal')] }] },
    ]],
    ['[empty target]( ) stays text', [text('[empty target]( ) stays text')]],
    ['**~~both~~**', [{ type: 'strong', children: [{ type: 'strike', children: [text('both')] }] }]],
  ])('%s', (source, inline) => {
    expect(parseInline(source)).toEqual(inline);
  });

  it.each([
    ['https://example.com/a?b=1', 'https://example.com/a?b=1'],
    ['mailto:a@b.c', 'mailto:a@b.c'],
    ['javascript:alert(1)', null],
    [' JavaScript:alert(1)', null],
    ['data:text/html,<script>alert(1)</script>', null],
    ['/sessions', null],
    ['app://localhost/live/x', null],
  ])('follows %s as %s', (href, safe) => {
    expect(safeHref(href)).toBe(safe);
  });

  // Each of these would make a naive scanner search the rest of the text once per opener: hours for a megabyte,
  // which the test's time-out turns into a failure instead of a hang.
  it.each(['[', '**', '`', '[a](', '*_'])('parses a megabyte of unmatched "%s" as plain text', (unit) => {
    const source = unit.repeat(Math.ceil(1_000_000 / unit.length)) + ']';
    const [block] = parseMarkdown(source);
    expect(block.type).toBe('paragraph');
    const flat = JSON.stringify(block);
    expect(flat.length).toBeGreaterThan(1_000_000);
  }, 60_000);
});
