import { describe, expect, it } from 'vitest';
import { playbackRate, playerKeyAction, type KeyPress } from './player-keys';

const press = (key: string, more: Partial<KeyPress> = {}): KeyPress => ({
  key,
  shiftKey: false,
  ctrlKey: false,
  altKey: false,
  metaKey: false,
  inTextField: false,
  inArrowControl: false,
  onActivatable: false,
  ...more,
});

describe('playerKeyAction', () => {
  it.each<[string, KeyPress, ReturnType<typeof playerKeyAction>]>([
    ['Space plays or pauses', press(' '), { kind: 'toggle' }],
    ['Left goes back 5 s', press('ArrowLeft'), { kind: 'seekBy', ms: -5_000 }],
    ['Right goes on 5 s', press('ArrowRight'), { kind: 'seekBy', ms: 5_000 }],
    ['Shift+Left goes back 15 s', press('ArrowLeft', { shiftKey: true }), { kind: 'seekBy', ms: -15_000 }],
    ['Shift+Right goes on 15 s', press('ArrowRight', { shiftKey: true }), { kind: 'seekBy', ms: 15_000 }],
    ['"?" lists the keys', press('?', { shiftKey: true }), { kind: 'showKeys' }],
    ['nothing while typing in a field', press(' ', { inTextField: true }), null],
    ['"?" typed in the search field stays text', press('?', { inTextField: true }), null],
    ['Ctrl+Right is the system\'s', press('ArrowRight', { ctrlKey: true }), null],
    ['Alt+Left is the engine\'s back', press('ArrowLeft', { altKey: true }), null],
    ['Space on a button presses the button only', press(' ', { onActivatable: true }), null],
    ['arrows on the timeline slider or the tabs are theirs', press('ArrowRight', { inArrowControl: true }), null],
    ['Space on the media element is its own', press(' ', { inArrowControl: true }), null],
    ['arrows on a button still seek', press('ArrowLeft', { onActivatable: true }), { kind: 'seekBy', ms: -5_000 }],
    ['other keys do nothing', press('k'), null],
  ])('%s', (_why, input, expected) => {
    expect(playerKeyAction(input)).toEqual(expected);
  });
});

describe('playbackRate', () => {
  it.each<[unknown, number]>([
    ['1.5', 1.5],
    [2, 2],
    ['3', 1],
    [null, 1],
    ['fast', 1],
  ])('reads %j as %d', (stored, rate) => {
    expect(playbackRate(stored)).toBe(rate);
  });
});
