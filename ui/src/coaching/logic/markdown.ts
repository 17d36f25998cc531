/**
 * The small Markdown of the coach's answers, parsed into a tree that the view turns into React elements. Nothing
 * here produces HTML: answer text is untrusted, and every piece of it ends up as a text node or a known element.
 */

export type Inline =
  | { type: 'text'; text: string }
  | { type: 'code'; text: string }
  | { type: 'link'; href: string; children: Inline[] }
  | { type: 'strong'; children: Inline[] }
  | { type: 'strike'; children: Inline[] }
  | { type: 'em'; children: Inline[] };

export type Block =
  | { type: 'code'; language: string | null; text: string }
  | { type: 'heading'; level: number; children: Inline[] }
  | { type: 'rule' }
  | { type: 'quote'; children: Inline[] }
  | { type: 'list'; ordered: boolean; items: Inline[][] }
  | { type: 'paragraph'; children: Inline[] };

const FENCE_OPEN = /^```(\w*)\s*$/;
const HEADING = /^(#{1,6})\s+(.*)$/;
const RULE = /^(?:-{3,}|\*{3,}|_{3,})$/;
const QUOTE = /^\s*>/;
const BULLET = /^\s*[-*+]\s+(.*)$/;
const NUMBERED = /^\s*\d+\.\s+(.*)$/;

function startsBlock(line: string): boolean {
  return (
    FENCE_OPEN.test(line) ||
    HEADING.test(line) ||
    RULE.test(line.trim()) ||
    QUOTE.test(line) ||
    BULLET.test(line) ||
    NUMBERED.test(line)
  );
}

/** Parse the whole text into blocks. Blank text has none. */
export function parseMarkdown(source: string): Block[] {
  const lines = source.replace(/\r\n?/g, '\n').split('\n');
  const blocks: Block[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    if (line.trim() === '') {
      i += 1;
      continue;
    }
    const fence = FENCE_OPEN.exec(line);
    if (fence) {
      const body: string[] = [];
      i += 1;
      while (i < lines.length && !lines[i].startsWith('```')) body.push(lines[i++]);
      i += 1; // the closing fence, or past the end
      blocks.push({ type: 'code', language: fence[1] || null, text: body.join('\n') });
      continue;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      blocks.push({ type: 'heading', level: heading[1].length, children: parseInline(heading[2]) });
      i += 1;
      continue;
    }
    if (RULE.test(line.trim())) {
      blocks.push({ type: 'rule' });
      i += 1;
      continue;
    }
    if (QUOTE.test(line)) {
      const quoted: string[] = [];
      while (i < lines.length && QUOTE.test(lines[i])) quoted.push(lines[i++].replace(/^\s*> ?/, ''));
      blocks.push({ type: 'quote', children: parseInline(quoted.join('\n')) });
      continue;
    }
    const ordered = NUMBERED.test(line);
    if (ordered || BULLET.test(line)) {
      const kind = ordered ? NUMBERED : BULLET;
      const items: Inline[][] = [];
      let item: RegExpExecArray | null;
      while (i < lines.length && (item = kind.exec(lines[i]))) {
        items.push(parseInline(item[1]));
        i += 1;
      }
      blocks.push({ type: 'list', ordered, items });
      continue;
    }
    const paragraph: string[] = [line];
    i += 1;
    while (i < lines.length && lines[i].trim() !== '' && !startsBlock(lines[i])) paragraph.push(lines[i++]);
    blocks.push({ type: 'paragraph', children: parseInline(paragraph.join('\n')) });
  }
  return blocks;
}

type Wrapper = 'strong' | 'strike' | 'em';
const PAIRED: [string, Wrapper][] = [
  ['**', 'strong'],
  ['__', 'strong'],
  ['~~', 'strike'],
  ['*', 'em'],
  ['_', 'em'],
];

/**
 * Inline marks, left to right. A mark without its closing partner is plain text. Line feeds stay in the text; the
 * view keeps them as line breaks (pre-wrap), so a long answer of many short lines is a few text nodes, not
 * thousands of elements.
 */
export function parseInline(source: string): Inline[] {
  // Closing marks are looked up from positions that only move forward: remember the last answer per mark and reuse
  // it while it still holds, so a long run of openers does not search the rest of the text again for each one.
  const last = new Map<string, { from: number; at: number }>();
  const find = (mark: string, from: number): number => {
    const known = last.get(mark);
    if (known && from >= known.from && (known.at === -1 || from <= known.at)) return known.at;
    const at = source.indexOf(mark, from);
    last.set(mark, { from, at });
    return at;
  };
  const out: Inline[] = [];
  let plain = '';
  const flush = () => {
    if (plain) out.push({ type: 'text', text: plain });
    plain = '';
  };
  let i = 0;
  while (i < source.length) {
    const c = source[i];
    if (c === '`') {
      const end = find('`', i + 1);
      if (end !== -1) {
        flush();
        out.push({ type: 'code', text: source.slice(i + 1, end) });
        i = end + 1;
        continue;
      }
    }
    if (c === '[') {
      const link = readLink(source, i, find);
      if (link) {
        flush();
        out.push({ type: 'link', href: link.href, children: parseInline(link.label) });
        i = link.end;
        continue;
      }
    }
    const pair = PAIRED.find(([mark]) => source.startsWith(mark, i));
    if (pair) {
      const [mark, type] = pair;
      const end = find(mark, i + mark.length);
      if (end > i + mark.length) {
        flush();
        out.push({ type, children: parseInline(source.slice(i + mark.length, end)) });
        i = end + mark.length;
        continue;
      }
      plain += mark;
      i += mark.length;
      continue;
    }
    plain += c;
    i += 1;
  }
  flush();
  return out;
}

function readLink(
  source: string,
  at: number,
  find: (mark: string, from: number) => number,
): { label: string; href: string; end: number } | null {
  const close = find(']', at + 1);
  if (close === -1 || source[close + 1] !== '(') return null;
  const end = find(')', close + 2);
  if (end === -1) return null;
  const href = source.slice(close + 2, end).trim();
  if (!href) return null;
  return { label: source.slice(at + 1, close), href, end: end + 1 };
}

/**
 * Where a link may lead. Only web and mail addresses are followed; anything else ("javascript:", "data:", a
 * relative path inside the app) is shown as its label alone.
 */
export function safeHref(href: string): string | null {
  try {
    const url = new URL(href);
    return url.protocol === 'https:' || url.protocol === 'http:' || url.protocol === 'mailto:' ? url.href : null;
  } catch {
    return null;
  }
}
