import { describe, expect, it } from 'vitest';
import { normaliseSessionReview } from './normalise';
import { reviewPollDelay } from './polling';

const review = (analysisStatus: string | null, summaryStatus: string | null) =>
  normaliseSessionReview({
    analysis: analysisStatus === null ? null : { status: analysisStatus },
    summary: summaryStatus === null ? null : { status: summaryStatus },
  });

describe('reviewPollDelay', () => {
  it.each([
    ['no result yet', undefined, 15_000],
    ['the analysis is still being written', review(null, 'pending'), 15_000],
    ['the analysis is done but the summary is pending', review('completed', 'pending'), 15_000],
    ['the summary has no status yet', review('completed', null), 15_000],
    ['both are completed', review('completed', 'completed'), false],
    ['the analysis was skipped and the summary failed', review('skipped', 'failed'), false],
  ] as const)('%s', (_why, data, expected) => {
    expect(reviewPollDelay(data, 3, 1)).toBe(expected);
  });

  it('stops for good after 40 answers, results and errors together', () => {
    expect(reviewPollDelay(undefined, 0, 39)).toBe(15_000);
    expect(reviewPollDelay(undefined, 0, 40)).toBe(false);
    expect(reviewPollDelay(review(null, 'pending'), 25, 15)).toBe(false);
  });
});
