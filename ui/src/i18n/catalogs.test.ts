import { parse, TYPE, type MessageFormatElement } from '@formatjs/icu-messageformat-parser';
import { describe, expect, it } from 'vitest';
import { el } from './catalogs/el';
import { englishMessages } from './screen-messages';
import { es } from './catalogs/es';
import { it as itCatalog } from './catalogs/it';
import { pt } from './catalogs/pt';
import { LANGUAGES } from './languages';

// The whole English catalog: the set-up has laid in every screen's words.
const en = englishMessages();
const catalogs = { en, es, it: itCatalog, el, pt };

type Tree = { [key: string]: string | Tree };

function flatten(tree: Tree, prefix = ''): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === 'string') out.set(path, value);
    else for (const [k, v] of flatten(value, path)) out.set(k, v);
  }
  return out;
}

/** The names of the values a message reads ({count}, {n, plural, …}, <b>…</b>), however deep they sit. */
function placeholders(elements: MessageFormatElement[], into = new Set<string>()): Set<string> {
  for (const element of elements) {
    switch (element.type) {
      case TYPE.argument:
      case TYPE.number:
      case TYPE.date:
      case TYPE.time:
        into.add(element.value);
        break;
      case TYPE.select:
      case TYPE.plural:
        into.add(element.value);
        for (const option of Object.values(element.options)) placeholders(option.value, into);
        break;
      case TYPE.tag:
        into.add(`<${element.value}>`);
        placeholders(element.children, into);
        break;
      default:
        break;
    }
  }
  return into;
}

/** Values inserted as they are: `{name}` with no number, plural, date or select format around it. */
function plainArguments(elements: MessageFormatElement[], into = new Set<string>()): Set<string> {
  for (const element of elements) {
    if (element.type === TYPE.argument) into.add(element.value);
    if (element.type === TYPE.select || element.type === TYPE.plural) {
      for (const option of Object.values(element.options)) plainArguments(option.value, into);
    }
    if (element.type === TYPE.tag) plainArguments(element.children, into);
  }
  return into;
}

// Placeholders that carry numbers: a plain {allocated} printed "2500" next to a formatted "1.200".
const NUMERIC_PLACEHOLDERS = ['allocated', 'remaining', 'progress', 'score', 'count', 'minutes', 'seconds', 'total'];

const english = flatten(catalogs.en as unknown as Tree);

describe('message catalogs', () => {
  it('offers the five languages, each with a catalog', () => {
    expect(LANGUAGES.map((l) => l.code)).toEqual(['en', 'es', 'it', 'el', 'pt']);
    // The menu and the catalogs must list the same languages: none offered without words, none unreachable.
    expect(Object.keys(catalogs).sort()).toEqual(LANGUAGES.map((l) => l.code).sort());
  });

  describe.each(LANGUAGES.map((l) => l.code))('%s', (code) => {
    const messages = flatten(catalogs[code] as unknown as Tree);

    it('has exactly the English keys', () => {
      const missing = [...english.keys()].filter((key) => !messages.has(key));
      const extra = [...messages.keys()].filter((key) => !english.has(key));
      expect({ missing, extra }).toEqual({ missing: [], extra: [] });
    });

    it('parses as ICU and uses the same placeholders as English', () => {
      const problems: string[] = [];
      for (const [key, message] of messages) {
        if (message.trim() === '') problems.push(`${key}: empty`);
        let names: Set<string>;
        try {
          names = placeholders(parse(message));
        } catch (error) {
          problems.push(`${key}: ${(error as Error).message}`);
          continue;
        }
        const englishMessage = english.get(key);
        if (englishMessage === undefined) continue;
        const expected = [...placeholders(parse(englishMessage))].sort();
        if ([...names].sort().join() !== expected.join()) {
          problems.push(`${key}: {${[...names].sort().join(', ')}} instead of {${expected.join(', ')}}`);
        }
      }
      expect(problems).toEqual([]);
    });

    it('formats every number it shows for the language', () => {
      const plain = [...messages]
        .filter(([, message]) => [...plainArguments(parse(message))].some((name) => NUMERIC_PLACEHOLDERS.includes(name)))
        .map(([key]) => key);
      expect(plain).toEqual([]);
    });
  });
});
