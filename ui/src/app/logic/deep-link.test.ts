import { describe, expect, it } from 'vitest';
import { momentLink } from '../../post-call';
import { firstLiveRoute, liveRouteFromDeepLink } from './deep-link';

describe('liveRouteFromDeepLink', () => {
  it.each([
    ['keeps the query', 'halvern://live/abc?tab=analysis', '/live/abc?tab=analysis'],
    ['plain id', 'halvern://live/abc', '/live/abc'],
    ['development scheme', 'halvern-dev://live/abc', '/live/abc'],
    ['keeps the fragment', 'halvern://live/abc#moment', '/live/abc#moment'],
    ['keeps query and fragment', 'halvern://live/abc?tab=summary#top', '/live/abc?tab=summary#top'],
    ['another host', 'halvern://sessions', null],
    ['empty id', 'halvern://live/', null],
    ['empty id before a query', 'halvern://live/?tab=analysis', null],
    ['no id at all', 'halvern://live', null],
    ['upper-case scheme suffix', 'halvern-DEV://live/abc', null],
    ['hyphen without letters', 'halvern-://live/abc', null],
    ['digits in the suffix', 'halvern-2://live/abc', null],
    ['another product', 'zoom://live/abc', null],
    ['scheme only as a prefix', 'xhalvern://live/abc', null],
    ['web URL', 'https://live/abc', null],
    ['an encoded id is decoded and encoded again', 'halvern://live/a%3Ab', '/live/a%3Ab'],
    ['reserved characters are encoded', 'halvern://live/a:b@c?tab=summary', '/live/a%3Ab%40c?tab=summary'],
    ['an encoded way up a level', 'halvern://live/..%2F..%2Fauth%2Fme', null],
    ['dots alone', 'halvern://live/..', null],
    ['an encoded slash', 'halvern://live/a%2Fb', null],
    ['a broken escape', 'halvern://live/a%E0%A4%A', null],
  ])('%s: %s', (_why, url, expected) => {
    expect(liveRouteFromDeepLink(url)).toBe(expected);
  });
});

describe('firstLiveRoute', () => {
  it('uses only the first live link of a batch', () => {
    expect(firstLiveRoute(['halvern://sessions', 'halvern://live/one', 'halvern://live/two'])).toBe('/live/one');
  });

  it('does nothing for an empty batch or one without a live link', () => {
    expect(firstLiveRoute([])).toBeNull();
    expect(firstLiveRoute(['halvern://sessions', 42, null])).toBeNull();
  });
});

describe('a link to a moment', () => {
  // What "Copy link to this moment" writes comes back through the deep-link path as the same meeting's analysis at
  // the same moment, whatever the id rule's punctuation in the id.
  it.each(['evt_globex_demo', 'evt:1@a+b=c~d.e-f'])('%s', (id) => {
    const route = liveRouteFromDeepLink(momentLink(id, 61_500));
    const url = new URL(route!, 'app://localhost');
    expect(decodeURIComponent(url.pathname.slice('/live/'.length))).toBe(id);
    expect(Object.fromEntries(url.searchParams)).toEqual({ tab: 'analysis', t: '61500' });
  });
});
