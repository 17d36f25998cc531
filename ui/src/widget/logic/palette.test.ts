import { describe, expect, it } from 'vitest';
import { contrastRatio as contrast, over, parseColour as parse, type Rgba } from '../../testing';
import { widgetPalette, type WidgetPalette } from './palette';

// The desktop cannot blur what lies behind the widget's window, so the glass tint alone decides what is left of a
// busy picture under the text. Every text tone must keep 4.5:1 on every surface of the widget whatever is behind:
// the extremes (white, black) and the saturated and mid tones a video frame is made of.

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
