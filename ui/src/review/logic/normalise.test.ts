import { describe, expect, it } from 'vitest';
import { normaliseSessionReview } from './normalise';

describe('normaliseSessionReview', () => {
  it('maps the summary parts and the chapters from the response summary', () => {
    const result = normaliseSessionReview({
      analysis: { status: 'completed', hints: [], keyInsights: [], objections: [] },
      review: null,
      summary: {
        status: 'completed',
        generalRecap: {
          overview: 'Discovery call',
          keyTakeaways: ['Budget is set', '  ', 7],
          actionItems: [{ text: 'Send SOC 2', owner: 'Dana', due: 'Today' }, { owner: 'nobody' }],
          nextSteps: ['Book a follow-up'],
        },
        salesIntelligence: {
          sections: [{ title: 'MEDDPICC', items: ['Metrics: fewer late trucks'] }, 'junk'],
          objections: [{ title: 'Price', text: 'Too dear', handling: 'Anchored on value' }],
          buyingSignals: ['Pilot offered'],
          risks: 'not a list',
        },
        chapters: [
          { title: 'Pricing', startMs: 90_000 },
          { title: 'Intro', startMs: 0 },
          { title: 'No start' },
        ],
      },
    });
    expect(result.summary).toEqual({
      status: 'completed',
      recap: {
        overview: 'Discovery call',
        keyTakeaways: ['Budget is set'],
        actionItems: [{ text: 'Send SOC 2', owner: 'Dana', due: 'Today' }],
        nextSteps: ['Book a follow-up'],
      },
      intelligence: {
        sections: [{ title: 'MEDDPICC', items: ['Metrics: fewer late trucks'] }],
        objections: [{ title: 'Price', text: 'Too dear', handling: 'Anchored on value' }],
        buyingSignals: ['Pilot offered'],
        unansweredQuestions: [],
        risks: [],
      },
    });
    expect(result.chapters).toEqual([
      { title: 'Intro', startMs: 0 },
      { title: 'Pricing', startMs: 90_000 },
    ]);
  });

  it.each([
    ['an empty object', {}],
    ['null', null],
    ['an array', []],
    ['a summary that is not an object', { summary: 'soon' }],
  ])('reads %s as no review, no summary content and no chapters', (_why, raw) => {
    expect(normaliseSessionReview(raw)).toEqual({
      analysis: null,
      review: null,
      summary: { recap: null, intelligence: null, status: null },
      chapters: null,
    });
  });

  it('keeps untimed and lever-less moments, drops entries without text, and defaults unknown values', () => {
    const { analysis } = normaliseSessionReview({
      analysis: {
        status: 'completed',
        hints: [
          { text: 'Ask about budget', atMs: 60_000, lever: 'probingQuestions', outcome: 'followed' },
          { text: 'Slow down', outcome: 'ignored', atMs: 'soon' },
          { text: '   ', atMs: 1 },
          null,
        ],
        keyInsights: [{ text: 'Late trucks', type: 'gripe', atMs: 5 }],
        objections: [{ response: 'We integrate read-only' }, {}],
      },
    });
    expect(analysis).toEqual({
      status: 'completed',
      reason: null,
      hints: [
        { text: 'Ask about budget', atMs: 60_000, lever: 'probingQuestions', outcome: 'followed' },
        { text: 'Slow down', outcome: 'not_followed' },
      ],
      keyInsights: [{ text: 'Late trucks', type: null, atMs: 5 }],
      objections: [{ title: '', response: 'We integrate read-only' }],
    });
  });

  it('gives every lever a score, null when missing, and fills absent stats with null', () => {
    const { review } = normaliseSessionReview({
      review: {
        status: 'completed',
        influence: { composite: null, levers: { empathy: { score: 4, rationale: 'Listened' }, gravitas: { score: null } } },
        stats: { durationMs: 600_000, talkRatio: 'high' },
        roster: [{ speakerId: 's1', name: 'Priya', role: 'buyer' }, { speakerId: 's2', role: 'boss' }, { name: 'x' }],
        speakerSegments: [
          { speakerId: 's1', startMs: 5_000, endMs: 1_000 },
          { speakerId: 's2', startMs: 0 },
        ],
      },
    });
    expect(review?.influence).toEqual({
      composite: null,
      levers: {
        gravitas: { score: null },
        empathy: { score: 4, rationale: 'Listened' },
        objectionHandling: { score: null },
        probingQuestions: { score: null },
      },
    });
    expect(review?.stats).toEqual({ durationMs: 600_000, talkRatio: null, questionCount: null, longestMonologueMs: null });
    expect(review?.roster).toEqual([
      { speakerId: 's1', name: 'Priya', role: 'buyer' },
      { speakerId: 's2', role: 'buyer' },
    ]);
    // Out-of-order pairs are kept as sent: the timeline draws them at their minimum width.
    expect(review?.speakerSegments).toEqual([{ speakerId: 's1', startMs: 5_000, endMs: 1_000 }]);
  });
});
