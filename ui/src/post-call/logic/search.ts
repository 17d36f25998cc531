import type { Moment } from './moments';
import { clock } from './time';
import { speakerLabel, type TranscriptBlock } from './transcript-blocks';

/** The search text as it is compared: trimmed and lower-cased; empty means "show everything". */
export function searchTerm(query: string): string {
  return query.trim().toLowerCase();
}

export function blockMatches(block: TranscriptBlock, term: string): boolean {
  if (term === '') return true;
  return (
    block.text.toLowerCase().includes(term) ||
    speakerLabel(block).toLowerCase().includes(term) ||
    clock(block.startMs).includes(term)
  );
}

export function momentMatches(moment: Moment, term: string): boolean {
  if (term === '') return true;
  return (
    moment.headline.toLowerCase().includes(term) || (moment.atMs !== undefined && clock(moment.atMs).includes(term))
  );
}
