import type { Buyer } from './types';

/**
 * The coaching stream's events as the UI reads them. Only the fields listed here are taken; everything else in a
 * payload is ignored. Ids arrive as text or as numbers and are kept as text.
 */

export interface CoachingPendingEvent {
  type: 'coaching.pending';
  source?: string;
  generationId?: string;
  transcriptAnchorSeq?: number;
}

export interface CoachingDeltaEvent {
  type: 'coaching.delta';
  delta: string;
  generationId?: string;
  transcriptAnchorSeq?: number;
}

export interface CoachingTurnEvent {
  type: 'coaching.turn';
  source?: string;
  generationId?: string;
  askId?: string;
  transcriptAnchorSeq?: number;
  suggestionText: string;
  message?: string;
  createdAt?: string;
}

export interface CoachingInterruptedEvent {
  type: 'coaching.interrupted';
  reason?: string;
  askId?: string;
  generationId?: string;
  transcriptAnchorSeq?: number;
}

export interface CoachingBuyersEvent {
  type: 'coaching.buyers';
  buyers: Buyer[];
}

export interface SessionEndedEvent {
  type: 'session.ended';
}

export interface AnalysisReadyEvent {
  type: 'analysis.ready';
  calendarEventId?: string;
}

export type CoachingEvent =
  | CoachingPendingEvent
  | CoachingDeltaEvent
  | CoachingTurnEvent
  | CoachingInterruptedEvent
  | CoachingBuyersEvent
  | SessionEndedEvent
  | AnalysisReadyEvent;

export type CoachingEventType = CoachingEvent['type'];

type Fields = Record<string, unknown>;

function isObject(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

/** An id the service may send as a string or a number; empty or missing is absent. */
function id(value: unknown): string | undefined {
  if (typeof value === 'string') return value === '' ? undefined : value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return undefined;
}

function integer(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isInteger(value) ? value : undefined;
}

function parseBuyer(value: unknown): Buyer | null {
  if (!isObject(value)) return null;
  const score = value.compatibilityScore;
  return {
    name: text(value.name) ?? '',
    jobTitle: text(value.jobTitle),
    style: text(value.style),
    compatibilityScore: typeof score === 'number' && Number.isFinite(score) ? score : null,
    compatibilityLevel: text(value.compatibilityLevel),
    do: text(value.do),
    dont: text(value.dont),
  };
}

/**
 * Turn one relayed message into a coaching event, or null when the UI does not read it: an unknown type, a
 * payload that is not JSON, or one without the fields its type needs.
 */
export function parseCoachingEvent(message: { event: string; data: string }): CoachingEvent | null {
  let payload: unknown;
  try {
    payload = JSON.parse(message.data);
  } catch {
    return null;
  }
  if (message.event === 'session.ended') return { type: 'session.ended' };
  if (message.event === 'analysis.ready') {
    return { type: 'analysis.ready', calendarEventId: isObject(payload) ? id(payload.calendarEventId) : undefined };
  }
  if (!isObject(payload)) return null;

  const anchor = integer(payload.transcriptAnchorSeq);
  switch (message.event) {
    case 'coaching.pending':
      return {
        type: 'coaching.pending',
        source: text(payload.source),
        generationId: id(payload.generationId),
        transcriptAnchorSeq: anchor,
      };
    case 'coaching.delta': {
      const delta = text(payload.delta);
      if (delta === undefined) return null;
      return { type: 'coaching.delta', delta, generationId: id(payload.generationId), transcriptAnchorSeq: anchor };
    }
    case 'coaching.turn':
      return {
        type: 'coaching.turn',
        source: text(payload.source),
        generationId: id(payload.generationId),
        askId: id(payload.askId),
        transcriptAnchorSeq: anchor,
        suggestionText: text(payload.suggestionText) ?? '',
        message: text(payload.message),
        createdAt: text(payload.createdAt),
      };
    case 'coaching.interrupted':
      return {
        type: 'coaching.interrupted',
        reason: text(payload.reason),
        askId: id(payload.askId),
        generationId: id(payload.generationId),
        transcriptAnchorSeq: anchor,
      };
    case 'coaching.buyers': {
      if (!Array.isArray(payload.buyers)) return null;
      const buyers = payload.buyers.map(parseBuyer).filter((b): b is Buyer => b !== null);
      return { type: 'coaching.buyers', buyers };
    }
    default:
      return null;
  }
}
