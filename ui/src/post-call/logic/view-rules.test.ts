import { describe, expect, it } from 'vitest';
import { normaliseSessionReview } from '../../review';
import { buildMoments } from './moments';
import { monologueVerdict, questionVerdict, talkRatioVerdict } from './stats';
import { viewState } from './view-state';

describe('statistic verdicts', () => {
  it.each([
    [0.349, 'low'],
    [0.35, 'onTarget'],
    [0.6, 'onTarget'],
    [0.601, 'high'],
  ])('talk ratio %f is %s', (ratio, verdict) => expect(talkRatioVerdict(ratio)).toBe(verdict));

  it.each([
    [4, 'low'],
    [5, 'onTarget'],
  ])('%i questions is %s', (count, verdict) => expect(questionVerdict(count)).toBe(verdict));

  it.each([
    [120_000, 'onTarget'],
    [120_001, 'long'],
  ])('a monologue of %i ms is %s', (ms, verdict) => expect(monologueVerdict(ms)).toBe(verdict));
});

describe('viewState', () => {
  const decide = (raw: unknown) => {
    const r = normaliseSessionReview(raw);
    return viewState(r.analysis, r.review, r.chapters, buildMoments(r.analysis, r.review));
  };

  it.each([
    ['no review, no analysis, no chapters', {}, { kind: 'notAvailable' }],
    [
      'a skipped analysis with nothing in it',
      { analysis: { status: 'skipped', reason: 'no_buyer' }, review: { status: 'skipped', reason: 'no_buyer' } },
      { kind: 'nothingToReview', reason: { kind: 'reason', reason: 'no_buyer' } },
    ],
    [
      'a failed scoring quotes the service error',
      { analysis: { status: 'completed' }, review: { status: 'failed', reason: 'llm_error', error: 'Model timed out' } },
      { kind: 'nothingToReview', reason: { kind: 'error', text: 'Model timed out' } },
    ],
    [
      'an unknown reason falls back to the generic line',
      { review: { status: 'skipped', reason: 'moon_phase' } },
      { kind: 'nothingToReview', reason: { kind: 'unavailable' } },
    ],
    [
      'a completed review without a single value',
      { analysis: { status: 'completed' }, review: { status: 'completed', stats: {} } },
      { kind: 'nothingToReview', reason: { kind: 'unavailable' } },
    ],
    ['one statistic is enough', { review: { status: 'completed', stats: { questionCount: 0 } } }, { kind: 'full' }],
    ['one moment is enough', { analysis: { status: 'failed', hints: [{ text: 'x' }] } }, { kind: 'full' }],
    ['chapters alone are enough', { summary: { chapters: [{ title: 'Intro', startMs: 0 }] } }, { kind: 'full' }],
  ])('%s', (_why, raw, expected) => {
    expect(decide(raw)).toEqual(expected);
  });
});
