import {
  LEVERS,
  type ActionItem,
  type Analysis,
  type Chapter,
  type Influence,
  type Insight,
  type InsightType,
  type Intelligence,
  type LeverKey,
  type LeverScore,
  type Objection,
  type Recap,
  type Review,
  type RosterEntry,
  type RosterRole,
  type SessionReview,
  type SpeakerSegment,
  type Summary,
  type SummaryObjection,
  type Tip,
  type TipOutcome,
} from './types';

/*
 * The service's answer is read field by field: a field of the wrong type counts as absent, and a list entry that
 * lacks what identifies it (a tip without text, a chapter without a start) is dropped, so one bad entry costs
 * that entry and not the screen.
 */

type Json = Record<string, unknown>;

function object(value: unknown): Json | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Json) : null;
}

function list(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function nonBlank(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() !== '' ? value : undefined;
}

function num(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

function optionalNum(value: unknown): number | undefined {
  return num(value) ?? undefined;
}

function texts(value: unknown): string[] {
  return list(value).filter((item): item is string => typeof item === 'string' && item.trim() !== '');
}

/** Copies only the keys whose value is defined, so optional fields stay absent rather than `undefined`. */
function compact<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, v]) => v !== undefined)) as T;
}

const OUTCOMES: readonly TipOutcome[] = ['followed', 'partial', 'not_followed'];
const INSIGHT_TYPES: readonly InsightType[] = ['pain_point', 'requirement', 'concern'];
const ROLES: readonly RosterRole[] = ['rep', 'team', 'buyer'];

function tip(raw: unknown): Tip | null {
  const o = object(raw);
  const body = nonBlank(o?.text);
  if (!o || body === undefined) return null;
  const outcome = OUTCOMES.find((known) => known === o.outcome) ?? 'not_followed';
  return compact<Tip>({
    text: body,
    atMs: optionalNum(o.atMs),
    lever: nonBlank(o.lever),
    outcome,
    sellerName: nonBlank(o.sellerName),
    sellerMessage: nonBlank(o.sellerMessage),
    buyerMessage: nonBlank(o.buyerMessage),
  });
}

function insight(raw: unknown): Insight | null {
  const o = object(raw);
  const body = nonBlank(o?.text);
  if (!o || body === undefined) return null;
  return compact<Insight>({
    text: body,
    atMs: optionalNum(o.atMs),
    type: INSIGHT_TYPES.find((known) => known === o.type) ?? null,
    speakerName: nonBlank(o.speakerName),
  });
}

function objection(raw: unknown): Objection | null {
  const o = object(raw);
  if (!o) return null;
  const title = nonBlank(o.title);
  const body = nonBlank(o.text);
  const response = nonBlank(o.response);
  if (title === undefined && body === undefined && response === undefined) return null;
  return compact<Objection>({ title: title ?? '', text: body, response, atMs: optionalNum(o.atMs) });
}

function present<T>(value: T | null): value is T {
  return value !== null;
}

export function normaliseAnalysis(raw: unknown): Analysis | null {
  const o = object(raw);
  if (!o) return null;
  return {
    status: text(o.status) ?? null,
    reason: text(o.reason) ?? null,
    hints: list(o.hints).map(tip).filter(present),
    keyInsights: list(o.keyInsights).map(insight).filter(present),
    objections: list(o.objections).map(objection).filter(present),
  };
}

function influence(raw: unknown): Influence {
  const o = object(raw);
  const levers = object(o?.levers);
  const scores = Object.fromEntries(
    LEVERS.map((lever): [LeverKey, LeverScore] => {
      const entry = object(levers?.[lever]);
      return [lever, compact<LeverScore>({ score: num(entry?.score), rationale: nonBlank(entry?.rationale) })];
    }),
  ) as Record<LeverKey, LeverScore>;
  return { composite: num(o?.composite), levers: scores };
}

function textItems(value: unknown): { text: string }[] {
  return list(value)
    .map((item) => nonBlank(object(item)?.text))
    .filter((body): body is string => body !== undefined)
    .map((body) => ({ text: body }));
}

function rosterEntry(raw: unknown): RosterEntry | null {
  const o = object(raw);
  const speakerId = nonBlank(o?.speakerId);
  if (!o || speakerId === undefined) return null;
  // A speaker of unknown standing is treated as the customer's, as one missing from the roster is.
  const role = ROLES.find((known) => known === o.role) ?? 'buyer';
  return compact<RosterEntry>({ speakerId, name: nonBlank(o.name), email: nonBlank(o.email), role });
}

function segment(raw: unknown): SpeakerSegment | null {
  const o = object(raw);
  const speakerId = nonBlank(o?.speakerId);
  const startMs = num(o?.startMs);
  const endMs = num(o?.endMs);
  if (speakerId === undefined || startMs === null || endMs === null) return null;
  return { speakerId, startMs, endMs };
}

export function normaliseReview(raw: unknown): Review | null {
  const o = object(raw);
  if (!o) return null;
  const stats = object(o.stats);
  return {
    status: text(o.status) ?? null,
    reason: text(o.reason) ?? null,
    error: nonBlank(o.error) ?? null,
    influence: influence(o.influence),
    didWell: textItems(o.didWell),
    toImprove: textItems(o.toImprove),
    stats: {
      durationMs: num(stats?.durationMs),
      talkRatio: num(stats?.talkRatio),
      questionCount: num(stats?.questionCount),
      longestMonologueMs: num(stats?.longestMonologueMs),
    },
    roster: list(o.roster).map(rosterEntry).filter(present),
    speakerSegments: list(o.speakerSegments).map(segment).filter(present),
  };
}

function actionItem(raw: unknown): ActionItem | null {
  const o = object(raw);
  const body = nonBlank(o?.text);
  if (!o || body === undefined) return null;
  return compact<ActionItem>({ text: body, owner: nonBlank(o.owner), due: nonBlank(o.due) });
}

function recap(raw: unknown): Recap | null {
  const o = object(raw);
  if (!o) return null;
  return {
    overview: text(o.overview) ?? '',
    keyTakeaways: texts(o.keyTakeaways),
    actionItems: list(o.actionItems).map(actionItem).filter(present),
    nextSteps: texts(o.nextSteps),
  };
}

function summaryObjection(raw: unknown): SummaryObjection | null {
  const o = object(raw);
  if (!o) return null;
  const title = nonBlank(o.title);
  const body = nonBlank(o.text);
  if (title === undefined && body === undefined) return null;
  return compact<SummaryObjection>({ title: title ?? '', text: body ?? '', handling: nonBlank(o.handling) });
}

function intelligence(raw: unknown): Intelligence | null {
  const o = object(raw);
  if (!o) return null;
  return {
    sections: list(o.sections)
      .map((entry) => object(entry))
      .filter(present)
      .map((entry) => ({ title: text(entry.title) ?? '', items: texts(entry.items) })),
    objections: list(o.objections).map(summaryObjection).filter(present),
    buyingSignals: texts(o.buyingSignals),
    unansweredQuestions: texts(o.unansweredQuestions),
    risks: texts(o.risks),
  };
}

export function normaliseSummary(raw: unknown): Summary {
  const o = object(raw);
  return {
    recap: recap(o?.generalRecap),
    intelligence: intelligence(o?.salesIntelligence),
    status: text(o?.status) ?? null,
  };
}

function chapters(raw: unknown): Chapter[] | null {
  if (!Array.isArray(raw)) return null;
  const out: Chapter[] = [];
  for (const entry of raw) {
    const o = object(entry);
    const startMs = num(o?.startMs);
    if (o && startMs !== null) out.push({ title: text(o.title) ?? '', startMs });
  }
  // The active chapter and the strip's widths read the list in call order; the sort is stable for equal starts.
  return out.sort((a, b) => a.startMs - b.startMs);
}

/** The session-review response, normalised; any value (also a non-object) gives a well-formed result. */
export function normaliseSessionReview(raw: unknown): SessionReview {
  const o = object(raw);
  const summary = object(o?.summary);
  return {
    analysis: normaliseAnalysis(o?.analysis),
    review: normaliseReview(o?.review),
    summary: normaliseSummary(summary),
    chapters: chapters(summary?.chapters),
  };
}

/** The summary the summary tab shows while the first read runs. */
export const PENDING_SUMMARY: Summary = { recap: null, intelligence: null, status: 'pending' };
/** The summary the summary tab shows when there is no review at all. */
export const NO_SUMMARY: Summary = { recap: null, intelligence: null, status: null };
