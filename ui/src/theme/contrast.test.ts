import { DEFAULT_THEME, defaultCssVariablesResolver, mergeMantineTheme } from '@mantine/core';
import { describe, expect, it } from 'vitest';
import { cssVariablesResolver, SURFACE, theme } from './theme';

// The theme's text tones against the backgrounds they are drawn on, in both schemes, resolved through the same
// variables the page gets. WCAG AA asks 4.5:1 for text of ordinary size.

type Scheme = 'light' | 'dark';
type Rgba = [number, number, number, number];

const full = mergeMantineTheme(DEFAULT_THEME, theme);
const base = defaultCssVariablesResolver(full);
const ours = cssVariablesResolver(full);

function variables(scheme: Scheme): Record<string, string> {
  return { ...base.variables, ...base[scheme], ...ours.variables, ...ours[scheme] };
}

function resolve(value: string, vars: Record<string, string>): string {
  let out = value.trim();
  for (let i = 0; i < 20 && out.includes('var('); i += 1) {
    out = out.replace(/var\((--[\w-]+)\)/g, (_, name: string) => {
      if (!(name in vars)) throw new Error(`unknown variable ${name}`);
      return vars[name];
    });
  }
  return out;
}

function parse(color: string): Rgba {
  const short = /^#([0-9a-f]{3})$/i.exec(color);
  if (short) return parse(`#${[...short[1]].map((c) => c + c).join('')}`);
  const hex = /^#([0-9a-f]{6})$/i.exec(color);
  if (hex) return [0, 2, 4].map((i) => parseInt(hex[1].slice(i, i + 2), 16)).concat(1) as Rgba;
  const rgba = /^rgba?\(([^)]+)\)$/.exec(color);
  if (rgba) {
    const [r, g, b, a = '1'] = rgba[1].split(',').map((p) => p.trim());
    return [Number(r), Number(g), Number(b), Number(a)];
  }
  throw new Error(`cannot read colour ${color}`);
}

function over(top: Rgba, below: Rgba): Rgba {
  const a = top[3];
  return [0, 1, 2].map((i) => top[i] * a + below[i] * (1 - a)).concat(1) as Rgba;
}

function luminance([r, g, b]: Rgba): number {
  const [lr, lg, lb] = [r, g, b].map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
}

/** Contrast of `text` on `background`, which may be translucent over `under`, itself maybe translucent over the page. */
function contrast(scheme: Scheme, text: string, background: string, under = 'var(--mantine-color-body)'): number {
  const vars = variables(scheme);
  const page = over(parse(resolve(under, vars)), parse(resolve('var(--mantine-color-body)', vars)));
  const ground = over(parse(resolve(background, vars)), page);
  const fore = over(parse(resolve(text, vars)), ground);
  const [hi, lo] = [luminance(fore), luminance(ground)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const PAIRS: [string, string, string, string?][] = [
  ['body text', 'var(--mantine-color-text)', 'var(--mantine-color-body)'],
  ['dimmed text', 'var(--mantine-color-dimmed)', 'var(--mantine-color-body)'],
  ['dimmed text on a card', 'var(--mantine-color-dimmed)', 'var(--halvern-surface)'],
  ['active navigation link, light avatar initials', 'var(--mantine-color-primary-light-color)', 'var(--mantine-color-primary-light)'],
  ['live badge', 'var(--mantine-color-teal-light-color)', 'var(--mantine-color-teal-light)'],
  ['red menu entry (sign out)', 'var(--mantine-color-red-text)', 'var(--mantine-color-body)'],
  ['red light alert', 'var(--mantine-color-red-light-color)', 'var(--mantine-color-red-light)'],
  // The meetings list tints a failed meeting's row, and its status pill adds the same tint again.
  ['failed status pill on its red row', 'var(--mantine-color-red-light-color)', 'var(--mantine-color-red-light)', 'var(--mantine-color-red-light)'],
  ['waiting status pill on its orange row', 'var(--mantine-color-orange-light-color)', 'var(--mantine-color-orange-light)', 'var(--mantine-color-orange-light)'],
  ['link', 'var(--mantine-color-anchor)', 'var(--mantine-color-body)'],
  ['white text on a filled button', 'rgb(255, 255, 255)', 'var(--mantine-primary-color-filled)'],
  ['white text on a filled red button', 'rgb(255, 255, 255)', 'var(--mantine-color-red-filled)'],
  ['white text on a hovered filled red button', 'rgb(255, 255, 255)', 'var(--mantine-color-red-filled-hover)'],
];

describe('theme contrast', () => {
  describe.each<Scheme>(['light', 'dark'])('%s scheme', (scheme) => {
    it.each(PAIRS)('%s reaches 4.5:1', (_what, text, background, under) => {
      expect(contrast(scheme, text, background, under)).toBeGreaterThanOrEqual(4.5);
    });
  });

  it('draws cards on the surface colours of each scheme', () => {
    expect(resolve('var(--halvern-surface)', variables('light'))).toBe(SURFACE.light);
    expect(resolve('var(--halvern-surface)', variables('dark'))).toBe(SURFACE.dark);
  });
});
