import type { Chapter, RosterRole, Review } from '../../review';

/** What the timeline needs of a moment (the post-call view's timed moments). */
export interface TimelineMoment {
  id: string;
  kind: 'coaching' | 'buyer' | 'objection';
  atMs: number;
  headline: string;
  outcome?: 'followed' | 'partial' | 'not_followed';
}

export interface MomentMarker {
  id: string;
  kind: TimelineMoment['kind'];
  atMs: number;
  moments: TimelineMoment[];
}

export interface SpeakerLane {
  speakerId: string;
  label: string;
  role: RosterRole;
  segments: { startMs: number; endMs: number }[];
}

/** The scale of the timeline: the recording's length, else the latest chapter or moment. */
export function totalDurationMs(
  durationSeconds: number | null | undefined,
  chapters: readonly Chapter[],
  moments: readonly { atMs: number }[],
): number {
  if (durationSeconds != null && durationSeconds > 0) return Math.round(durationSeconds * 1000);
  let latest = 0;
  for (const c of chapters) latest = Math.max(latest, c.startMs);
  for (const m of moments) latest = Math.max(latest, m.atMs);
  return latest;
}

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/** Percent along the timeline, 0 to 100. */
export function positionPct(ms: number, totalMs: number): number {
  if (totalMs <= 0) return 0;
  return clamp((ms / totalMs) * 100, 0, 100);
}

/** The call time under a pointer `offsetPx` from the lanes' left edge. */
export function pointerTimeMs(offsetPx: number, widthPx: number, totalMs: number): number {
  if (widthPx <= 0) return 0;
  return Math.round((clamp((offsetPx / widthPx) * 100, 0, 100) * totalMs) / 100);
}

/** Moments closer than one percentage point to a marker's first moment share that marker. */
export function buildMarkers(moments: readonly TimelineMoment[], totalMs: number): MomentMarker[] {
  const markers: MomentMarker[] = [];
  const ordered = [...moments].sort((a, b) => a.atMs - b.atMs);
  let anchorPct = -Infinity;
  for (const moment of ordered) {
    const pct = positionPct(moment.atMs, totalMs);
    const current = markers.at(-1);
    if (current && pct - anchorPct < 1) {
      current.moments.push(moment);
    } else {
      markers.push({ id: moment.id, kind: moment.kind, atMs: moment.atMs, moments: [moment] });
      anchorPct = pct;
    }
  }
  return markers;
}

const ROLE_ORDER: Record<RosterRole, number> = { rep: 0, buyer: 1, team: 2 };

/** One lane per speaker of a completed review, rep first, then buyers, then the team. */
export function speakerLanes(review: Review | null): SpeakerLane[] {
  if (review?.status !== 'completed') return [];
  const lanes = new Map<string, SpeakerLane>();
  for (const segment of review.speakerSegments) {
    let lane = lanes.get(segment.speakerId);
    if (!lane) {
      const entry = review.roster.find((r) => r.speakerId === segment.speakerId);
      lane = {
        speakerId: segment.speakerId,
        label: entry?.name ?? entry?.email ?? segment.speakerId,
        role: entry?.role ?? 'buyer',
        segments: [],
      };
      lanes.set(segment.speakerId, lane);
    }
    lane.segments.push({ startMs: segment.startMs, endMs: segment.endMs });
  }
  return [...lanes.values()]
    .map((lane, index) => ({ lane, index, first: lane.segments[0]?.startMs ?? 0 }))
    .sort((a, b) => ROLE_ORDER[a.lane.role] - ROLE_ORDER[b.lane.role] || a.first - b.first || a.index - b.index)
    .map(({ lane }) => lane);
}

/** Each chapter's share of the strip in percent: up to the next chapter, the last up to the end. */
export function chapterWidthsPct(chapters: readonly Chapter[], totalMs: number): number[] {
  if (totalMs <= 0) return chapters.map(() => (chapters.length ? 100 / chapters.length : 0));
  return chapters.map((c, i) => {
    const end = i + 1 < chapters.length ? chapters[i + 1].startMs : totalMs;
    return Math.max(0, ((end - c.startMs) / totalMs) * 100);
  });
}

/** Index of the last chapter that started at or before `currentMs`, or -1 before the first. */
export function activeChapterIndex(chapters: readonly Chapter[], currentMs: number): number {
  let found = -1;
  for (let i = 0; i < chapters.length; i += 1) {
    if (chapters[i].startMs <= currentMs) found = i;
    else break;
  }
  return found;
}

/** Taps are loose: a marker within this many pixels of the tap counts as tapped. */
export const TAP_SLOP_PX = 44;

/** The marker nearest to `atMs` within the time span of 44 px; at equal distance the later one. */
export function nearestMarker(
  markers: readonly MomentMarker[],
  atMs: number,
  widthPx: number,
  totalMs: number,
): MomentMarker | null {
  if (widthPx <= 0 || totalMs <= 0) return null;
  const spanMs = (TAP_SLOP_PX / widthPx) * totalMs;
  let best: MomentMarker | null = null;
  let bestDistance = Infinity;
  for (const marker of markers) {
    const distance = Math.abs(marker.atMs - atMs);
    if (distance > spanMs) continue;
    if (distance < bestDistance || (distance === bestDistance && best !== null && marker.atMs > best.atMs)) {
      best = marker;
      bestDistance = distance;
    }
  }
  return best;
}

export const KEY_STEP_MS = 5_000;

/** Where a key on the timeline slider seeks to, or null for a key it does not handle. */
export function keySeekMs(key: string, currentMs: number, totalMs: number): number | null {
  switch (key) {
    case 'ArrowLeft':
      return clamp(currentMs - KEY_STEP_MS, 0, totalMs);
    case 'ArrowRight':
      return clamp(currentMs + KEY_STEP_MS, 0, totalMs);
    case 'Home':
      return 0;
    case 'End':
      return totalMs;
    default:
      return null;
  }
}
