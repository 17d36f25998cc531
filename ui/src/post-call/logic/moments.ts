import {
  LEVERS,
  type Analysis,
  type Insight,
  type LeverKey,
  type Objection,
  type Review,
  type Tip,
  type TipOutcome,
} from '../../review';

export type MomentKind = 'coaching' | 'buyer' | 'objection';

interface MomentBase {
  id: string;
  atMs?: number;
  headline: string;
}

export interface CoachingMoment extends MomentBase {
  kind: 'coaching';
  hints: Tip[];
  outcome: TipOutcome;
  lever?: string;
}

export interface BuyerMoment extends MomentBase {
  kind: 'buyer';
  insight: Insight;
  speakerName?: string;
}

export interface ObjectionMoment extends MomentBase {
  kind: 'objection';
  objection: Objection;
}

export type Moment = CoachingMoment | BuyerMoment | ObjectionMoment;
export type TimedMoment = Moment & { atMs: number };

/** Tips on the same lever this close to the first of them are one coaching moment. */
export const CLUSTER_WINDOW_MS = 240_000;

/** Stable sort by `atMs`, entries without it last in their original order. */
function byTime<T extends { atMs?: number }>(items: readonly T[]): T[] {
  return items
    .map((item, index) => ({ item, index }))
    .sort((a, b) => {
      const at = a.item.atMs;
      const bt = b.item.atMs;
      if (at === undefined || bt === undefined) {
        if (at === undefined && bt === undefined) return a.index - b.index;
        return at === undefined ? 1 : -1;
      }
      return at - bt || a.index - b.index;
    })
    .map(({ item }) => item);
}

function joinsCluster(first: Tip, tip: Tip): boolean {
  return (
    first.lever !== undefined &&
    tip.lever !== undefined &&
    first.lever === tip.lever &&
    first.atMs !== undefined &&
    tip.atMs !== undefined &&
    tip.atMs - first.atMs <= CLUSTER_WINDOW_MS
  );
}

function clusterOutcome(tips: Tip[]): TipOutcome {
  if (tips.some((t) => t.outcome === 'followed')) return 'followed';
  if (tips.some((t) => t.outcome === 'partial')) return 'partial';
  return 'not_followed';
}

/** The tips of the call grouped into coaching moments "coaching-0", "coaching-1", … */
export function coachingMoments(hints: readonly Tip[]): CoachingMoment[] {
  const clusters: Tip[][] = [];
  for (const tip of byTime(hints)) {
    const current = clusters.at(-1);
    if (current && joinsCluster(current[0], tip)) current.push(tip);
    else clusters.push([tip]);
  }
  return clusters.map((tips, n) => {
    const first = tips[0];
    const moment: CoachingMoment = {
      id: `coaching-${n}`,
      kind: 'coaching',
      headline: first.text,
      hints: tips,
      outcome: clusterOutcome(tips),
    };
    if (first.atMs !== undefined) moment.atMs = first.atMs;
    if (first.lever !== undefined) moment.lever = first.lever;
    return moment;
  });
}

/** The one buyer's name when a completed review lists exactly one buyer with a name. */
function soleBuyerName(review: Review | null): string | undefined {
  if (review?.status !== 'completed') return undefined;
  const buyers = review.roster.filter((r) => r.role === 'buyer');
  if (buyers.length !== 1) return undefined;
  const name = buyers[0].name?.trim();
  return name ? name : undefined;
}

export function buildMoments(analysis: Analysis | null, review: Review | null): Moment[] {
  if (!analysis) return [];
  const soleBuyer = soleBuyerName(review);
  const buyer = analysis.keyInsights.map((insight, i): BuyerMoment => {
    const moment: BuyerMoment = { id: `buyer-${i}`, kind: 'buyer', headline: insight.text, insight };
    if (insight.atMs !== undefined) moment.atMs = insight.atMs;
    const speakerName = insight.speakerName ?? soleBuyer;
    if (speakerName !== undefined) moment.speakerName = speakerName;
    return moment;
  });
  const objections = analysis.objections.map((objection, i): ObjectionMoment => {
    const moment: ObjectionMoment = {
      id: `objection-${i}`,
      kind: 'objection',
      headline: objection.text ?? objection.response ?? objection.title,
      objection,
    };
    if (objection.atMs !== undefined) moment.atMs = objection.atMs;
    return moment;
  });
  return byTime<Moment>([...coachingMoments(analysis.hints), ...buyer, ...objections]);
}

export function isTimed(moment: Moment): moment is TimedMoment {
  return moment.atMs !== undefined;
}

export interface Gap {
  lever: LeverKey;
  /** Coaching moments whose tips were not followed. */
  open: number;
}

/** The weakest scored lever (ties to the earlier lever) of a completed review; none without a scored lever. */
export function biggestGap(review: Review | null, moments: readonly Moment[]): Gap | null {
  if (review?.status !== 'completed') return null;
  let lowest: { lever: LeverKey; score: number } | null = null;
  for (const lever of LEVERS) {
    const score = review.influence.levers[lever].score;
    if (score !== null && (lowest === null || score < lowest.score)) lowest = { lever, score };
  }
  if (!lowest) return null;
  const open = moments.filter((m) => m.kind === 'coaching' && m.outcome === 'not_followed').length;
  return { lever: lowest.lever, open };
}

/** Acted-on (followed or partial) and open (not followed) coaching moments. */
export function coachingCounts(moments: readonly Moment[]): { total: number; followed: number; open: number } {
  const coaching = moments.filter((m): m is CoachingMoment => m.kind === 'coaching');
  const open = coaching.filter((m) => m.outcome === 'not_followed').length;
  return { total: coaching.length, followed: coaching.length - open, open };
}
