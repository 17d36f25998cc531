import { describe, expect, it } from 'vitest';
import { screenSharingLine } from './screen-capture';

describe('screenSharingLine', () => {
  it.each([
    [{ main: false, widget: false }, true, 'screenSharingBoth'],
    [{ main: false, widget: true }, true, 'screenSharingAppOnly'],
    [{ main: true, widget: false }, true, 'screenSharingWidgetOnly'],
    [{ main: true, widget: true }, true, 'screenSharingNone'],
    // A system that cannot hide windows never claims they are hidden, whatever the preference.
    [{ main: true, widget: true }, false, 'screenSharingUnsupported'],
    [{ main: false, widget: true }, false, 'screenSharingUnsupported'],
    [{ main: false, widget: false }, false, 'screenSharingUnsupported'],
  ] as const)('protection %j, supported %s → %s', (protection, supported, key) => {
    expect(screenSharingLine(protection, supported)).toBe(key);
  });
});
