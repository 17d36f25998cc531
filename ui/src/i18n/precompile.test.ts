import compile from '@eloqnt/icu-minify/compile';
import format from '@eloqnt/icu-minify/format';
import { parse, TYPE, type MessageFormatElement } from '@formatjs/icu-messageformat-parser';
import { IntlMessageFormat } from 'intl-messageformat';
import { describe, expect, it } from 'vitest';
import { el } from './catalogs/el';
import { englishMessages } from './screen-messages';
import { es } from './catalogs/es';
import { it as itCatalog } from './catalogs/it';
import { pt } from './catalogs/pt';
import { precompileCatalogSource } from './precompile';

type Tree = { [key: string]: string | Tree };

function flatten(tree: Tree, prefix = ''): [string, string][] {
  return Object.entries(tree).flatMap(([key, value]) =>
    typeof value === 'string' ? [[`${prefix}${key}`, value] as [string, string]] : flatten(value, `${prefix}${key}.`),
  );
}

/** Values for every placeholder of a message, of the kind the message reads them as. */
function sampleValues(elements: MessageFormatElement[], count: number, into: Record<string, unknown> = {}) {
  for (const element of elements) {
    if (element.type === TYPE.argument) into[element.value] ??= 'Ana <a@b.c>';
    if (element.type === TYPE.number || element.type === TYPE.plural) into[element.value] = count;
    if (element.type === TYPE.date || element.type === TYPE.time) into[element.value] = new Date(Date.UTC(2026, 11, 17, 9, 5));
    if (element.type === TYPE.select) into[element.value] = Object.keys(element.options)[0];
    if (element.type === TYPE.tag) {
      into[element.value] = (chunks: unknown[]) => `[${element.value}:${chunks.join('')}]`;
      sampleValues(element.children, count, into);
    }
    if (element.type === TYPE.select || element.type === TYPE.plural) {
      for (const option of Object.values(element.options)) sampleValues(option.value, count, into);
    }
  }
  return into;
}

const formatters = {
  getDateTimeFormat: (...args: ConstructorParameters<typeof Intl.DateTimeFormat>) => new Intl.DateTimeFormat(...args),
  getNumberFormat: (...args: ConstructorParameters<typeof Intl.NumberFormat>) => new Intl.NumberFormat(...args),
  getPluralRules: (...args: ConstructorParameters<typeof Intl.PluralRules>) => new Intl.PluralRules(...args),
};
const flat = (value: unknown) => (Array.isArray(value) ? value.join('') : String(value));

describe('messages compiled at build time', () => {
  describe.each(Object.entries({ en: englishMessages(), es, it: itCatalog, el, pt }))('%s', (locale, catalog) => {
    it('read exactly as the parser reads them, for every message and for one, few and many', () => {
      const differences: string[] = [];
      for (const [key, message] of flatten(catalog as unknown as Tree)) {
        for (const count of [1, 3, 1200]) {
          const values = sampleValues(parse(message), count);
          const parsed = flat(new IntlMessageFormat(message, locale).format(values as never));
          const compiled = flat(format(compile(message), locale, values as never, { formatters, timeZone: 'UTC' }));
          if (parsed !== compiled) differences.push(`${key} (${count}): ${parsed} ≠ ${compiled}`);
        }
      }
      expect(differences).toEqual([]);
    });
  });

  it('rewrites the messages of a catalog module and nothing else', () => {
    const source = [
      "import { part } from './part';",
      "import type { Translation } from './translation';",
      '/** A comment with {braces}. */',
      "export const cat: Translation = { a: 'Hi {name}', b: { c: \"It''s {n, plural, one {# day} other {# days}}\" }, d: `plain`, part };",
    ].join('\n');
    const out = precompileCatalogSource(source, 'cat.ts');
    expect(out).toContain("import { part } from './part';");
    expect(out).toContain('/** A comment with {braces}. */');
    expect(out).toContain(`a: ${JSON.stringify(compile('Hi {name}'))}`);
    expect(out).toContain(`c: ${JSON.stringify(compile("It's {n, plural, one {# day} other {# days}}"))}`);
    expect(out).toContain('d: "plain"');
    expect(out).toContain(', part }');
  });

  it('fails the build at the message that does not parse', () => {
    expect(() => precompileCatalogSource("export const x = {\n  ok: 'fine',\n  bad: 'Hi {name'\n};", 'x.ts')).toThrow(/^x\.ts:3:8: /);
  });
});
