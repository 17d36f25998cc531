/** One action item of the recap: what, and optionally who and by when. */
export interface ActionItem {
  text: string;
  owner?: string | null;
  due?: string | null;
}

export interface Recap {
  overview?: string | null;
  keyTakeaways?: string[] | null;
  actionItems?: ActionItem[] | null;
  nextSteps?: string[] | null;
}

/** A section the customer's administrators configured for their summaries. */
export interface CustomSection {
  title: string;
  items: string[];
}

export interface SummaryObjection {
  title: string;
  text: string;
  handling?: string | null;
}

export interface SalesIntelligence {
  sections?: CustomSection[] | null;
  objections?: SummaryObjection[] | null;
  buyingSignals?: string[] | null;
  unansweredQuestions?: string[] | null;
  risks?: string[] | null;
}

/**
 * The meeting summary as the session review delivers it. `status` is "pending" while the service is still
 * writing it, "completed", "failed" or null otherwise.
 */
export interface Summary {
  recap: Recap | null;
  intelligence: SalesIntelligence | null;
  status: string | null;
}

export type Tone = 'do' | 'risk' | 'neutral';

export type SummaryRow =
  | { kind: 'text'; text: string }
  | { kind: 'owned'; text: string; ownerLine: string | null }
  | { kind: 'handled'; title: string; text: string; handling: string | null };

/** The keys of the fixed display sections; custom sections are keyed "custom-<n>". */
export type FixedSectionKey =
  | 'actionItems'
  | 'nextSteps'
  | 'keyTakeaways'
  | 'buyingSignals'
  | 'objections'
  | 'risks'
  | 'unansweredQuestions';

export interface DisplaySection {
  key: FixedSectionKey | `custom-${number}`;
  /** Set for custom sections (their own title); fixed sections take their label from the catalog. */
  title: string | null;
  tone: Tone;
  rows: SummaryRow[];
}
