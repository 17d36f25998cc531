import { describe, expect, it } from 'vitest';
import { normaliseSessionReview, type Tip } from '../../review';
import { biggestGap, buildMoments, coachingCounts, coachingMoments } from './moments';

const MIN = 60_000;
const tip = (atMs: number | undefined, lever: string | undefined, outcome: Tip['outcome'] = 'not_followed'): Tip => {
  const t: Tip = { text: `tip at ${atMs}`, outcome };
  if (atMs !== undefined) t.atMs = atMs;
  if (lever !== undefined) t.lever = lever;
  return t;
};

describe('coachingMoments', () => {
  it.each([
    [
      'same lever within 4 minutes of the first tip joins; 5:30 is past 1:00 + 4:00',
      [tip(1 * MIN, 'empathy'), tip(3.5 * MIN, 'empathy'), tip(5.5 * MIN, 'empathy')],
      [2, 1],
    ],
    ['exactly 4 minutes after still joins', [tip(0, 'gravitas'), tip(4 * MIN, 'gravitas')], [2]],
    ['tips without a lever never cluster', [tip(0, undefined), tip(1_000, undefined)], [1, 1]],
    ['different levers do not cluster', [tip(0, 'gravitas'), tip(1_000, 'empathy')], [1, 1]],
    ['an untimed tip never joins and sorts last', [tip(undefined, 'empathy'), tip(0, 'empathy'), tip(1_000, 'empathy')], [2, 1]],
    [
      'out-of-order tips are clustered in time order',
      [tip(3 * MIN, 'empathy'), tip(10 * MIN, 'empathy'), tip(1 * MIN, 'empathy')],
      [2, 1],
    ],
  ])('%s', (_why, tips, sizes) => {
    const moments = coachingMoments(tips);
    expect(moments.map((m) => m.hints.length)).toEqual(sizes);
    expect(moments.map((m) => m.id)).toEqual(sizes.map((_, n) => `coaching-${n}`));
  });

  it.each([
    [['not_followed', 'partial'], 'partial'],
    [['not_followed', 'partial', 'followed'], 'followed'],
    [['not_followed', 'not_followed'], 'not_followed'],
  ] as const)('a cluster of %j has the outcome %s', (outcomes, expected) => {
    const tips = outcomes.map((o, i) => tip(i * 1_000, 'empathy', o));
    expect(coachingMoments(tips)[0].outcome).toBe(expected);
  });
});

describe('buildMoments', () => {
  const reviewWith = (roster: unknown[]) =>
    normaliseSessionReview({ review: { status: 'completed', roster } }).review;

  it.each([
    ['one named buyer lends the name to insights without their own', [{ speakerId: 'b', name: 'Priya', role: 'buyer' }], 'Priya'],
    [
      'two named buyers lend none',
      [
        { speakerId: 'b', name: 'Priya', role: 'buyer' },
        { speakerId: 'c', name: 'Marcus', role: 'buyer' },
      ],
      undefined,
    ],
    ['a blank-named single buyer lends none', [{ speakerId: 'b', name: '  ', role: 'buyer' }], undefined],
  ])('%s', (_why, roster, expected) => {
    const { analysis } = normaliseSessionReview({
      analysis: { status: 'completed', keyInsights: [{ text: 'Late trucks', atMs: 1 }, { text: 'Own', speakerName: 'Ana' }] },
    });
    const moments = buildMoments(analysis, reviewWith(roster));
    expect(moments.map((m) => (m.kind === 'buyer' ? m.speakerName : null))).toEqual([expected, 'Ana']);
  });

  it('orders all kinds by time with untimed moments last and heads objections by text, response, then title', () => {
    const { analysis } = normaliseSessionReview({
      analysis: {
        hints: [{ text: 'Ask', atMs: 30_000 }],
        keyInsights: [{ text: 'Pain', atMs: 10_000 }],
        objections: [
          { title: 'Price', response: 'Anchor on value' },
          { title: 'Timing', atMs: 20_000 },
          { title: 'Risk', text: 'Burned before', response: 'x', atMs: 40_000 },
        ],
      },
    });
    expect(buildMoments(analysis, null).map((m) => [m.id, m.headline])).toEqual([
      ['buyer-0', 'Pain'],
      ['objection-1', 'Timing'],
      ['coaching-0', 'Ask'],
      ['objection-2', 'Burned before'],
      ['objection-0', 'Anchor on value'],
    ]);
  });
});

describe('biggestGap', () => {
  const scored = (levers: Record<string, number | null>, status = 'completed') =>
    normaliseSessionReview({
      review: {
        status,
        influence: { levers: Object.fromEntries(Object.entries(levers).map(([k, score]) => [k, { score }])) },
      },
    }).review;
  const moments = coachingMoments([tip(0, 'a', 'not_followed'), tip(0, 'b', 'partial'), tip(0, 'c', 'not_followed')]);

  it.each([
    ['ties go to the earlier lever', { gravitas: 6, empathy: 4, objectionHandling: 4 }, 'empathy'],
    ['null scores are skipped', { gravitas: null, empathy: 9, probingQuestions: 3 }, 'probingQuestions'],
    ['no scored lever means no gap', { gravitas: null }, null],
  ])('%s', (_why, levers, lever) => {
    const gap = biggestGap(scored(levers), moments);
    expect(gap?.lever ?? null).toBe(lever);
    if (gap) expect(gap.open).toBe(2);
  });

  it('needs a completed review', () => {
    expect(biggestGap(scored({ gravitas: 2 }, 'failed'), moments)).toBeNull();
  });

  it('counts partial as acted on', () => {
    expect(coachingCounts(moments)).toEqual({ total: 3, followed: 1, open: 2 });
  });
});
