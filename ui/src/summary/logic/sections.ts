import type { DisplaySection, FixedSectionKey, Summary, SummaryRow, Tone } from './types';

/** Intelligence sections whose content the fixed sections already show. */
const SKIPPED_CUSTOM_TITLES = new Set(['action items', 'call summary']);

function nonEmpty(items: readonly string[] | null | undefined): string[] {
  return (items ?? []).filter((item) => typeof item === 'string' && item.trim() !== '');
}

function textRows(items: readonly string[] | null | undefined): SummaryRow[] {
  return nonEmpty(items).map((text) => ({ kind: 'text', text }));
}

/** The trimmed overview, or null when the summary has none. */
export function summaryOverview(summary: Summary): string | null {
  const overview = summary.recap?.overview?.trim();
  return overview ? overview : null;
}

/**
 * The display sections in the order the view shows them: action items, next steps, key points, the customer's own
 * sections (always right where the key points are, present or not), buying signals, objections, risks, unanswered
 * questions. Sections without rows are left out.
 */
export function buildDisplaySections(summary: Summary): DisplaySection[] {
  const recap = summary.recap;
  const intelligence = summary.intelligence;
  const fixed = (key: FixedSectionKey, tone: Tone, rows: SummaryRow[]): DisplaySection => ({ key, title: null, tone, rows });

  const actionItems: SummaryRow[] = (recap?.actionItems ?? [])
    .filter((item) => item && typeof item.text === 'string' && item.text.trim() !== '')
    .map((item) => {
      const owner = [item.owner, item.due].filter((part): part is string => !!part && part.trim() !== '');
      return { kind: 'owned', text: item.text, ownerLine: owner.length > 0 ? owner.join(' · ') : null };
    });

  const custom: DisplaySection[] = (intelligence?.sections ?? [])
    .filter((section) => section && typeof section.title === 'string' && nonEmpty(section.items).length > 0)
    .filter((section) => !SKIPPED_CUSTOM_TITLES.has(section.title.trim().toLowerCase()))
    .map((section, index) => ({
      key: `custom-${index}` as const,
      title: section.title,
      tone: 'neutral' as const,
      rows: textRows(section.items),
    }));

  const objections: SummaryRow[] = (intelligence?.objections ?? [])
    .filter((o) => o && ((o.title ?? '').trim() !== '' || (o.text ?? '').trim() !== ''))
    .map((o) => ({
      kind: 'handled',
      title: o.title ?? '',
      text: o.text ?? '',
      handling: o.handling && o.handling.trim() !== '' ? o.handling : null,
    }));

  return [
    fixed('actionItems', 'do', actionItems),
    fixed('nextSteps', 'do', textRows(recap?.nextSteps)),
    fixed('keyTakeaways', 'neutral', textRows(recap?.keyTakeaways)),
    ...custom,
    fixed('buyingSignals', 'do', textRows(intelligence?.buyingSignals)),
    fixed('objections', 'neutral', objections),
    fixed('risks', 'risk', textRows(intelligence?.risks)),
    fixed('unansweredQuestions', 'neutral', textRows(intelligence?.unansweredQuestions)),
  ].filter((section) => section.rows.length > 0);
}

/** Rows shown before "Show all". */
export const COLLAPSED_ROWS = 6;

/** Columns for a section: by how many rows are shown, capped by how wide the view is (unknown width: 2). */
export function sectionColumns(shownRows: number, containerWidth: number | null): 1 | 2 | 3 {
  const byRows = shownRows >= 9 ? 3 : shownRows >= 4 ? 2 : 1;
  const byWidth = containerWidth === null || containerWidth <= 0 ? 2 : containerWidth >= 1400 ? 3 : containerWidth >= 900 ? 2 : 1;
  return Math.min(byRows, byWidth) as 1 | 2 | 3;
}

/** A count as the view shows it: two digits at least. */
export function twoDigits(count: number): string {
  return String(count).padStart(2, '0');
}
