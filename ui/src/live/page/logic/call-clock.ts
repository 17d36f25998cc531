import type { TranscriptChunk } from '../../logic/types';

/**
 * The call's own clock. The header's running time, each transcript line's time and the dock's tip time are all
 * positions in the call (milliseconds since it started), so that they can be read against each other: the header
 * never reads 00:41 beside a line said at 01:28.
 *
 * The service gives two things to go by. The session context's start is a wall-clock instant; the transcript's
 * times are positions measured by the service itself from the start of the recording. They drift apart: the bot
 * joins a few seconds before it records, and a call that is replayed faster than real time (the demo service's)
 * runs ahead of the wall clock. The transcript is the call's own record, so it wins: whenever a line ends later than
 * the wall clock says the call has run, the origin moves back so that the clock reads at least that line's end.
 */

function two(n: number): string {
  return String(n).padStart(2, '0');
}

/** "mm:ss" with minutes that do not wrap at the hour (75:00), as the transcript shows a line; empty for no time. */
export function lineTime(positionMs: number | null | undefined): string {
  if (typeof positionMs !== 'number' || !Number.isFinite(positionMs) || positionMs < 0) return '';
  const seconds = Math.floor(positionMs / 1000);
  return `${two(Math.floor(seconds / 60))}:${two(seconds % 60)}`;
}

/** "hh:mm:ss" from an hour up, else "mm:ss", as the header shows the running time; "--:--" without one. */
export function clockTime(positionMs: number | null): string {
  if (positionMs === null || !Number.isFinite(positionMs)) return '--:--';
  const seconds = Math.max(0, Math.floor(positionMs / 1000));
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  const s = seconds % 60;
  return h > 0 ? `${two(h)}:${two(m)}:${two(s)}` : `${two(m)}:${two(s)}`;
}

function parseMs(iso: string | null | undefined): number | null {
  if (typeof iso !== 'string') return null;
  const ms = Date.parse(iso);
  return Number.isFinite(ms) ? ms : null;
}

/** How far the transcript has got: the latest end (or start, for a line without an end) of any line. */
export function latestLinePosition(chunks: readonly Pick<TranscriptChunk, 'startMs' | 'endMs'>[]): number | null {
  let latest: number | null = null;
  for (const chunk of chunks) {
    const at = chunk.endMs ?? chunk.startMs;
    if (typeof at === 'number' && Number.isFinite(at) && at >= 0 && (latest === null || at > latest)) latest = at;
  }
  return latest;
}

/**
 * What the transcript says about the origin, heard at `nowMs`: a line that ends at `latestLineMs` puts position 0
 * no later than `nowMs - latestLineMs`. Only ever moves back: a line heard late, or a reload that replays the call,
 * says nothing new.
 */
export function heardOrigin(earlierMs: number | null, latestLineMs: number | null, nowMs: number): number | null {
  if (latestLineMs === null) return earlierMs;
  const heard = nowMs - latestLineMs;
  return earlierMs === null ? heard : Math.min(earlierMs, heard);
}

/**
 * Position 0 of the call: the session's start, moved back as far as the transcript says it must be. Without a
 * start there is no clock (the transcript alone cannot tell when the call began on the wall).
 */
export function callOrigin(startedAt: string | null, heardOriginMs: number | null): number | null {
  const start = parseMs(startedAt);
  if (start === null) return null;
  return heardOriginMs === null ? start : Math.min(start, heardOriginMs);
}

/** The call's position at `nowMs`, or at its end once it has ended; null without an origin. Never below 0. */
export function clockPosition(originMs: number | null, endedAtMs: number | null, nowMs: number): number | null {
  if (originMs === null) return null;
  return Math.max(0, (endedAtMs ?? nowMs) - originMs);
}

/** Each line's start by its number: a `Map`, or the lookup `lineStarts` makes over the transcript. */
export interface LineStarts {
  get(chunkSeq: number): number | null | undefined;
}

/**
 * The start of each line of a transcript ordered by line number, found by halving: a long call has thousands of
 * lines, and a map of them all would be built again for every new line.
 */
export function lineStarts(chunks: readonly Pick<TranscriptChunk, 'chunkSeq' | 'startMs'>[]): LineStarts {
  return {
    get(chunkSeq) {
      let low = 0;
      let high = chunks.length - 1;
      while (low <= high) {
        const middle = (low + high) >> 1;
        const seq = chunks[middle].chunkSeq;
        if (seq === chunkSeq) return chunks[middle].startMs;
        if (seq < chunkSeq) low = middle + 1;
        else high = middle - 1;
      }
      return undefined;
    },
  };
}

/**
 * Where a tip sits in the call: at the line that prompted it (the same time that line shows, and where "Jump to
 * moment" goes), or, while that line has not arrived or has no time, when the tip was written, on the same clock.
 */
export function tipPositionMs(
  tip: { transcriptAnchorSeq?: number; createdAt?: string | null },
  lineStart: LineStarts,
  originMs: number | null,
): number | null {
  if (typeof tip.transcriptAnchorSeq === 'number') {
    const start = lineStart.get(tip.transcriptAnchorSeq);
    if (typeof start === 'number' && Number.isFinite(start) && start >= 0) return start;
  }
  const created = parseMs(tip.createdAt);
  if (created === null || originMs === null) return null;
  return Math.max(0, created - originMs);
}
