import { describe, expect, it } from 'vitest';
import { momentFromQuery, momentLink } from './moment-link';

describe('moment links', () => {
  it.each([
    ['a plain id', 'evt_globex_demo', 61_500, 'halvern://live/evt_globex_demo?tab=analysis&t=61500'],
    // Every character the id rule allows beyond letters and digits survives the trip through the link.
    ["an id with the rule's punctuation", 'evt:1@a+b=c~d.e-f', 1000, 'halvern://live/evt%3A1%40a%2Bb%3Dc~d.e-f?tab=analysis&t=1000'],
    ['a fraction of a millisecond', 'evt:1', 1234.6, 'halvern://live/evt%3A1?tab=analysis&t=1235'],
    ['before the start', 'evt:1', -20, 'halvern://live/evt%3A1?tab=analysis&t=0'],
  ])('%s', (_why, id, ms, link) => {
    expect(momentLink(id, ms)).toBe(link);
  });

  it.each([
    ['61500', 61_500],
    ['0', 0],
    [null, null],
    ['', null],
    ['-5', null],
    ['1e3', null],
    ['12.5', null],
    [' 12', null],
    ['99999999999', null],
  ])('reads %j as %j', (value, ms) => {
    expect(momentFromQuery(value)).toBe(ms);
  });
});
