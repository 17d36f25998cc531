/** Payloads of the service API that more than one area reads. */

export type BotStatus =
  | 'not_admitted'
  | 'failed'
  | 'recording'
  | 'joined'
  | 'waiting_room'
  | 'scheduled'
  | 'missed'
  | 'ended'
  | 'cancelled';

export interface ActiveSession {
  calendarEventId: string;
  meetingTitle: string | null;
  botStatus: BotStatus;
}

export interface ActiveSessionResponse {
  active: ActiveSession | null;
}

export interface MeetingRow {
  botId: string;
  calendarEventId: string | null;
  title: string | null;
  botStatus: BotStatus;
  startAt: string | null;
  endAt: string | null;
  meetingPlatform: string | null;
  hasRecording: boolean;
  canView: boolean;
  cancelledReason: string | null;
}

export interface HistoryResponse {
  sessions: MeetingRow[];
}

export interface DeleteHistoryResponse {
  deleted: number;
  skipped: number;
}

export interface CreditsResponse {
  eligible: boolean;
  reasons: string[];
  isOrgAdmin: boolean;
}

export interface UsageResponse {
  liveSession: {
    minutesAllocated: number | null;
    minutesUsed: number;
    minutesRemaining: number | null;
  } | null;
}

export interface SessionContext {
  botStatus: BotStatus | null;
  startedAt: string;
  endedAt?: string;
  meetingTitle: string | null;
  methodology: string | null;
  callType: string | null;
  repSpeakerId: string | null;
}

export interface CoachingHistoryItem {
  kind: 'auto.hint' | 'ask.answered' | string;
  id?: string;
  askId?: string;
  hint?: string;
  message?: string;
  transcriptAnchorSeq?: number;
  createdAt?: string;
}

export interface CoachingHistoryResponse {
  items?: CoachingHistoryItem[];
}

export interface AskResponse {
  askId?: string;
  hint?: string;
}

export interface Recording {
  verdict: 'processing' | 'playable' | 'failed' | 'expired' | 'disabled' | 'none';
  mediaKind: 'audio' | 'video' | null;
  durationSeconds: number | null;
  sizeBytes: number | null;
  createdAt: string | null;
}

export interface MediaAddress {
  url: string;
}

/** GET "/auth/me". */
export interface MeResponse {
  isLoggedIn: boolean;
  user?: {
    userId: string;
    email: string;
    firstName?: string | null;
    lastName?: string | null;
  } | null;
}

/** GET "/workspaces". */
export interface WorkspacesResponse {
  workspaces: {
    membership: { organization_id: string; role_title: string };
    organization?: { name?: string | null; slug?: string | null } | null;
  }[];
  currentWorkspaceId?: string | null;
}
