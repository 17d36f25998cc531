/**
 * The session review as the post-call screens read it: what the service said about a finished call, with every
 * part checked and defaulted so that a screen never has to guess at a missing field.
 */

/** The four levers of the influence score, in their fixed order. */
export const LEVERS = ['gravitas', 'empathy', 'objectionHandling', 'probingQuestions'] as const;
export type LeverKey = (typeof LEVERS)[number];

export type TipOutcome = 'followed' | 'partial' | 'not_followed';
export type InsightType = 'pain_point' | 'requirement' | 'concern';
export type RosterRole = 'rep' | 'team' | 'buyer';

/** One tip the coach gave during the call, and whether the rep acted on it. */
export interface Tip {
  text: string;
  /** Milliseconds from the start of the call. */
  atMs?: number;
  /** A lever key; kept as the service sent it so unknown levers still cluster among themselves. */
  lever?: string;
  outcome: TipOutcome;
  sellerName?: string;
  sellerMessage?: string;
  buyerMessage?: string;
}

export interface Insight {
  text: string;
  atMs?: number;
  /** Null when the service sent a type this program does not know. */
  type: InsightType | null;
  speakerName?: string;
}

export interface Objection {
  title: string;
  text?: string;
  response?: string;
  atMs?: number;
}

export interface Analysis {
  /** "completed" or another value; null when the service sent none. */
  status: string | null;
  reason: string | null;
  hints: Tip[];
  keyInsights: Insight[];
  objections: Objection[];
}

export interface LeverScore {
  score: number | null;
  rationale?: string;
}

export interface Influence {
  composite: number | null;
  levers: Record<LeverKey, LeverScore>;
}

export interface ReviewStats {
  durationMs: number | null;
  /** 0 to 1: the rep's share of talking time. */
  talkRatio: number | null;
  questionCount: number | null;
  longestMonologueMs: number | null;
}

export interface RosterEntry {
  speakerId: string;
  name?: string;
  email?: string;
  role: RosterRole;
}

export interface SpeakerSegment {
  speakerId: string;
  startMs: number;
  endMs: number;
}

export interface Review {
  /** "completed", "failed" or another value; null when the service sent none. */
  status: string | null;
  reason: string | null;
  error: string | null;
  influence: Influence;
  didWell: { text: string }[];
  toImprove: { text: string }[];
  stats: ReviewStats;
  roster: RosterEntry[];
  speakerSegments: SpeakerSegment[];
}

export interface Chapter {
  title: string;
  startMs: number;
}

export interface ActionItem {
  text: string;
  owner?: string;
  due?: string;
}

export interface Recap {
  overview: string;
  keyTakeaways: string[];
  actionItems: ActionItem[];
  nextSteps: string[];
}

export interface IntelligenceSection {
  title: string;
  items: string[];
}

export interface SummaryObjection {
  title: string;
  text: string;
  handling?: string;
}

export interface Intelligence {
  sections: IntelligenceSection[];
  objections: SummaryObjection[];
  buyingSignals: string[];
  unansweredQuestions: string[];
  risks: string[];
}

/** The meeting summary: "pending" while the service still writes it; "completed", "failed" or null otherwise. */
export interface Summary {
  recap: Recap | null;
  intelligence: Intelligence | null;
  status: string | null;
}

export interface SessionReview {
  analysis: Analysis | null;
  review: Review | null;
  summary: Summary;
  /** In call order; null when the service sent no chapter list. */
  chapters: Chapter[] | null;
}
