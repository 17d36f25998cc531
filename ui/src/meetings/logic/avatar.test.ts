import { describe, expect, it } from 'vitest';
import { avatarColour, avatarLetter, titleHash } from './avatar';

describe('the meeting avatar', () => {
  // The hash is Java's String.hashCode read as unsigned, so known values of that function serve as fixtures.
  it.each([
    ['an empty title', '', 0, 'indigo'],
    ['a short title', 'Hello', 69609650, 'orange'],
    // Overflows to exactly 2^31: a signed or floating-point hash gets a negative or huge number here.
    ['a title whose hash overflows', 'polygenelubricants', 2147483648, 'indigo'],
  ])('%s', (_why, title, hash, colour) => {
    expect(titleHash(title)).toBe(hash);
    expect(avatarColour(title)).toBe(colour);
  });

  it.each([
    ['Quarterly review', 'Q'],
    ['  2026 kickoff', '2'],
    ['— ¿éxito? —', 'É'],
    ['Έναρξη', 'Έ'],
    ['— !!', '•'],
    ['', '•'],
  ])('letter of %j is %j', (title, letter) => {
    expect(avatarLetter(title)).toBe(letter);
  });
});
