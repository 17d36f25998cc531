import { DEFAULT_THEME, defaultCssVariablesResolver, mergeMantineTheme } from '@mantine/core';
import { describe, expect, it } from 'vitest';
import { contrastRatio, over, parseColour as parse } from '../testing';
import { cssVariablesResolver, SURFACE, theme } from './theme';

// The theme's text tones against the backgrounds they are drawn on, in both schemes, resolved through the same
// variables the page gets. WCAG AA asks 4.5:1 for text of ordinary size.

type Scheme = 'light' | 'dark';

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

/** Contrast of `text` on `background`, which may be translucent over `under`, itself maybe translucent over the page. */
function contrast(scheme: Scheme, text: string, background: string, under = 'var(--mantine-color-body)'): number {
  const vars = variables(scheme);
  const page = over(parse(resolve(under, vars)), parse(resolve('var(--mantine-color-body)', vars)));
  const ground = over(parse(resolve(background, vars)), page);
  return contrastRatio(over(parse(resolve(text, vars)), ground), ground);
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
