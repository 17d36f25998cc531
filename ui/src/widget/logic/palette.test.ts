import { describe, expect, it } from 'vitest';
import { widgetPalette, type WidgetPalette } from './palette';

// The desktop cannot blur what lies behind the widget's window, so the glass tint alone decides what is left of a
// busy picture under the text. Every text tone must keep 4.5:1 on every surface of the widget whatever is behind:
// the extremes (white, black) and the saturated and mid tones a video frame is made of.

type Rgba = [number, number, number, number];

function parse(color: string): Rgba {
  const hex = /^#([0-9a-f]{6})$/i.exec(color);
  if (hex) return [0, 2, 4].map((i) => parseInt(hex[1].slice(i, i + 2), 16)).concat(1) as Rgba;
  const rgba = /^rgba?\(([^)]+)\)$/.exec(color);
  if (!rgba) throw new Error(`cannot read colour ${color}`);
  const [r, g, b, a = '1'] = rgba[1].split(',').map((p) => p.trim());
  return [Number(r), Number(g), Number(b), Number(a)];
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

function contrast(a: Rgba, b: Rgba): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const BEHIND: [string, Rgba][] = [
  ['white', [255, 255, 255, 1]],
  ['black', [0, 0, 0, 1]],
  ['mid grey', [128, 128, 128, 1]],
  ['red', [230, 30, 30, 1]],
  ['green', [40, 200, 60, 1]],
  ['blue', [20, 40, 220, 1]],
  ['yellow', [250, 230, 40, 1]],
  ['skin', [224, 172, 140, 1]],
];

/** The surfaces text sits on, each drawn over the window's own tint. */
function surfaces(p: WidgetPalette): [string, Rgba[]][] {
  const tint = parse(p.containerBg);
  return [
    ['the panel', [tint]],
    ['the pill', [parse(p.pillBg)]],
    ['a quick action', [tint, parse(p.buttonBg)]],
    ['a hovered control', [tint, parse(p.buttonHover)]],
    ['a hovered row', [tint, parse(p.rowHover)]],
    ['a tip card', [tint, parse(p.bubbleBg)]],
    ['the question box', [tint, parse(p.inputBg)]],
  ];
}

describe('glass legibility over whatever is behind the window', () => {
  it.each(['light', 'dark'] as const)('every text tone keeps 4.5:1 in the %s scheme', (scheme) => {
    const p = widgetPalette('glass', scheme);
    const texts: [string, string][] = [
      ['primary', p.primaryText],
      ['secondary', p.secondaryText],
      ['muted', p.mutedText],
    ];
    const failures: string[] = [];
    for (const [surface, layers] of surfaces(p)) {
      for (const [behind, colour] of BEHIND) {
        const ground = layers.reduce<Rgba>((below, layer) => over(layer, below), colour);
        for (const [tone, text] of texts) {
          const ratio = contrast(over(parse(text), ground), ground);
          if (ratio < 4.5) failures.push(`${tone} on ${surface} over ${behind}: ${ratio.toFixed(2)}`);
        }
      }
    }
    expect(failures).toEqual([]);
  });
});
