export type Verdict = 'onTarget' | 'low' | 'high' | 'long';

/** The rep should speak 35–60 % of the time. */
export function talkRatioVerdict(ratio: number): Verdict {
  if (ratio < 0.35) return 'low';
  return ratio > 0.6 ? 'high' : 'onTarget';
}

/** Five or more questions. */
export function questionVerdict(count: number): Verdict {
  return count >= 5 ? 'onTarget' : 'low';
}

/** No monologue over two minutes. */
export function monologueVerdict(ms: number): Verdict {
  return ms <= 120_000 ? 'onTarget' : 'long';
}
