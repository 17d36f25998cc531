import { describe, expect, it } from 'vitest';
import { widgetOpenSize } from './widget-size';

describe('widgetOpenSize', () => {
  it.each([
    ['nothing stored', null, { width: 460, height: 240 }],
    ['unreadable JSON', '{w:', { width: 460, height: 240 }],
    ['a width only', '{"w":520}', { width: 520, height: 240 }],
    ['a height set by hand', '{"w":500,"h":380,"manualH":true}', { width: 500, height: 380 }],
    ['a height without the flag counts as set by hand', '{"w":500,"h":380}', { width: 500, height: 380 }],
    ['a height the content grew to', '{"w":500,"h":380,"manualH":false}', { width: 500, height: 240 }],
    ['fields of the wrong type', '{"w":"wide","h":"tall"}', { width: 460, height: 240 }],
    // Read as the widget reads it: a size that is not positive is not a size.
    ['sizes that are not positive', '{"w":0,"h":-5,"manualH":true}', { width: 460, height: 240 }],
  ])('%s', (_why, stored, expected) => {
    expect(widgetOpenSize(stored)).toEqual(expected);
  });
});
