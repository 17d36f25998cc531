import type { ActiveSessionResponse, BotStatus, SessionContext } from '../../../api';

/** What the navigation that opened the page knew about the meeting (the meetings list passes it along). */
export interface RouteState {
  botStatus?: string | null;
  startAt?: string | null;
  title?: string | null;
}

/** What the page knows of one meeting's state, from every source it listens to. */
export interface MeetingState {
  /** Any text the service sends; only the known values mean something. */
  botStatus: string | null;
  startedAt: string | null;
  meetingTitle: string | null;
  /** Set once, by the first source that learns the call is over. */
  endedAtMs: number | null;
  callType: string | null;
  methodology: string | null;
  repSpeakerId: string | null;
  terminal: boolean;
  seenActive: boolean;
  confirmedActive: boolean;
  /** The route state gave a status, or the session context answered (or failed): the live tab may be drawn. */
  routeHadStatus: boolean;
  /** When the page was entered: poll answers from before then are about an earlier visit. */
  enteredAtMs: number;
}

const TERMINAL: ReadonlySet<string> = new Set<BotStatus>(['ended', 'failed', 'cancelled']);
const LIVE: ReadonlySet<string> = new Set<BotStatus>(['recording', 'joined']);

export function isTerminal(status: string | null | undefined): boolean {
  return typeof status === 'string' && TERMINAL.has(status);
}

export function isLiveStatus(status: string | null | undefined): boolean {
  return typeof status === 'string' && LIVE.has(status);
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** Route state as it may arrive: anything, from any navigation. */
export function readRouteState(raw: unknown): RouteState {
  if (typeof raw !== 'object' || raw === null) return {};
  const r = raw as Record<string, unknown>;
  return { botStatus: text(r.botStatus), startAt: text(r.startAt), title: text(r.title) };
}

export function initialMeetingState(route: RouteState, enteredAtMs = 0): MeetingState {
  const botStatus = route.botStatus ?? null;
  return {
    botStatus,
    startedAt: route.startAt ?? null,
    meetingTitle: route.title ?? null,
    endedAtMs: null,
    callType: null,
    methodology: null,
    repSpeakerId: null,
    terminal: isTerminal(botStatus),
    seenActive: isLiveStatus(botStatus),
    confirmedActive: false,
    routeHadStatus: botStatus !== null,
    enteredAtMs,
  };
}

function parseMs(iso: unknown): number | null {
  if (typeof iso !== 'string') return null;
  const ms = Date.parse(iso);
  return Number.isFinite(ms) ? ms : null;
}

/** The session context arrived (or changed). */
export function applySessionContext(state: MeetingState, context: Partial<SessionContext> | null | undefined, nowMs: number): MeetingState {
  if (!context || typeof context !== 'object') return state;
  const botStatus = text(context.botStatus) ?? state.botStatus;
  const terminal = isTerminal(text(context.botStatus));
  let endedAtMs = state.endedAtMs;
  if (terminal && endedAtMs === null) endedAtMs = parseMs(context.endedAt) ?? nowMs;
  return {
    ...state,
    botStatus,
    startedAt: text(context.startedAt) ?? state.startedAt,
    meetingTitle: text(context.meetingTitle) ?? state.meetingTitle,
    callType: context.callType ?? null,
    methodology: context.methodology ?? null,
    repSpeakerId: context.repSpeakerId ?? null,
    terminal,
    endedAtMs,
  };
}

/** The coaching stream said the session is over. */
export function applySessionEnded(state: MeetingState, nowMs: number): MeetingState {
  if (state.endedAtMs !== null) return state;
  return { ...state, endedAtMs: nowMs, botStatus: 'ended' };
}

/**
 * One result of the active-session poll. The meeting named active is confirmed live; a meeting that was seen
 * active and is no longer named has ended. A meeting never seen active is not ended by its absence: the poll
 * cannot tell "not started yet" from "over". An answer older than the page (the cache's, say "no meeting is
 * active" from before this call began) is left out: it must not end a call the seller just entered.
 */
export function applyActivePoll(
  state: MeetingState,
  calendarEventId: string,
  response: ActiveSessionResponse | null | undefined,
  nowMs: number,
  answeredAtMs = nowMs,
): MeetingState {
  if (state.endedAtMs !== null || answeredAtMs < state.enteredAtMs) return state;
  const active = response?.active ?? null;
  if (active && active.calendarEventId === calendarEventId) {
    const botStatus = text(active.botStatus) ?? state.botStatus;
    if (state.seenActive && state.confirmedActive && botStatus === state.botStatus) return state;
    return { ...state, seenActive: true, confirmedActive: true, botStatus };
  }
  if (state.seenActive) return { ...state, endedAtMs: nowMs, botStatus: 'ended' };
  return state;
}

export interface DerivedMeeting {
  sessionOver: boolean;
  decided: boolean;
  live: boolean;
}

/** `contextSettled`: the session-context read has answered or failed. */
export function deriveMeeting(state: MeetingState, contextSettled: boolean): DerivedMeeting {
  return {
    sessionOver: state.terminal || (state.endedAtMs !== null && state.confirmedActive),
    decided: state.routeHadStatus || contextSettled,
    live: isLiveStatus(state.botStatus),
  };
}

export type StatusLabel = 'ended' | 'live' | 'joined' | 'notRecording';

export function statusLabel(state: MeetingState): StatusLabel {
  if (state.endedAtMs !== null) return 'ended';
  if (state.botStatus === 'recording') return 'live';
  if (state.botStatus === 'joined') return 'joined';
  return 'notRecording';
}

/** The status dot follows the bot status alone. */
export function statusDot(botStatus: string | null): 'recording' | 'joined' | 'idle' {
  if (botStatus === 'recording') return 'recording';
  if (botStatus === 'joined') return 'joined';
  return 'idle';
}

export type Tab = 'live' | 'postCall' | 'summary';

/** The tab a `tab` query value asks for; anything unknown is the live tab. */
export function tabFromUrl(value: string | null): Tab {
  if (value === 'analysis') return 'postCall';
  if (value === 'summary') return 'summary';
  return 'live';
}

export function tabUrlValue(tab: Tab): string {
  return tab === 'postCall' ? 'analysis' : tab === 'summary' ? 'summary' : 'live';
}

/** Once the call is over there is no live tab: a live URL shows the post-call tab (the URL stays). */
export function effectiveTab(urlValue: string | null, sessionOver: boolean): Tab {
  const tab = tabFromUrl(urlValue);
  return tab === 'live' && sessionOver ? 'postCall' : tab;
}

export interface TopBarWidths {
  /** The bar's inner width (without its padding). */
  total: number;
  /** The space between columns. */
  gap: number;
  /** The tabs' width. */
  middle: number;
  /** What the right column's controls need, uncut. */
  right: number;
  /** What the left column needs to show the whole title (the back button with it; the subheader may give way). */
  title: number;
}

/**
 * The left column's width. The two outer columns share the room equally, which keeps the tabs in the middle, as
 * long as the title fits in its share; a longer title takes what the right column leaves unused, and is cut only
 * when even that is not enough. The right column always keeps what its controls need.
 */
export function titleColumnWidth(w: TopBarWidths): number {
  const shared = w.total - w.middle - 2 * w.gap;
  const half = shared / 2;
  const room = shared - w.right;
  return Math.max(0, Math.floor(Math.min(room, Math.max(half, w.title))));
}
