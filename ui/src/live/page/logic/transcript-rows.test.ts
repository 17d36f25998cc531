import { describe, expect, it } from 'vitest';
import { isSellerLine, speakerColor, speakerInitial, speakerLabel } from './transcript-rows';

describe('transcript rows', () => {
  it.each([
    [{ speakerName: '  priya ', speakerId: 'spk_2' }, 'priya', 'P'],
    [{ speakerName: '  ', speakerId: 'spk_2' }, 'spk_2', 'S'],
    [{ speakerName: undefined, speakerId: ' ' }, ' ', '?'],
    [{ speakerName: 'élodie', speakerId: 'x' }, 'élodie', 'É'],
  ])('names %o "%s" with the initial %s', (chunk, label, initial) => {
    expect(speakerLabel(chunk)).toBe(label);
    expect(speakerInitial(chunk)).toBe(initial);
  });

  it('takes the chunk flag over the session context rep id', () => {
    expect(isSellerLine({ isRep: false, speakerId: 'rep' }, 'rep')).toBe(false);
    expect(isSellerLine({ speakerId: 'rep' }, 'rep')).toBe(true);
    expect(isSellerLine({ speakerId: 'rep' }, null)).toBe(false);
  });

  it('colours the seller blue and others by a 32-bit string hash of their id', () => {
    expect(speakerColor('anything', true)).toBe('blue');
    // h("a") = 97 → 97 % 6 = 1 → teal; h("ab") = 97*31 + 98 = 3105 → 3 → cyan.
    expect(speakerColor('a', false)).toBe('teal');
    expect(speakerColor('ab', false)).toBe('cyan');
    expect(speakerColor('', false)).toBe('gray');
    // A long id overflows 32 bits (h = -264106416); the colour uses its absolute value: 264106416 % 6 = 0.
    expect(speakerColor('speaker-with-a-rather-long-identifier-0123456789', false)).toBe('gray');
  });
});
