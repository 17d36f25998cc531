import { MAX_EXTERNAL_RECIPIENTS, parseAddresses } from './addresses';

/** Someone the summary can be sent to, as the share options list them. */
export interface ShareRecipient {
  email: string;
  userId?: string | null;
  name?: string | null;
  roleTitle?: string | null;
  wasOnCall?: boolean | null;
  receivedAt?: string | null;
}

export interface ShareSection {
  key: string;
  label: string;
  itemCount: number | null;
  internalOnly: boolean;
  preview: string;
}

export interface ShareOptions {
  meeting: { title: string; endedAtLabel?: string | null };
  teammates: ShareRecipient[];
  externalAttendees: ShareRecipient[];
  sections: ShareSection[];
}

export interface ShareRequestBody {
  organizationId: string;
  sectionKeys: string[];
  teammateUserIds: string[];
  externalEmails: string[];
  note?: string;
}

export interface ShareResult {
  sent: number;
  failed: string[];
}

/** The longest note the dialog keeps. */
export const MAX_NOTE_LENGTH = 2000;

export type FieldError = 'invalid' | 'limit' | null;
export type ErrorLine = { kind: 'partial'; emails: string[] } | { kind: 'send' } | null;

export interface ShareDialogState {
  teammates: string[];
  attendees: string[];
  manual: string[];
  field: string;
  fieldError: FieldError;
  search: string;
  sections: string[];
  note: string;
  /** The number of recipients reached, once a send went to everyone. */
  sentCount: number | null;
  error: ErrorLine;
}

export const initialShareDialogState: ShareDialogState = {
  teammates: [],
  attendees: [],
  manual: [],
  field: '',
  fieldError: null,
  search: '',
  sections: [],
  note: '',
  sentCount: null,
  error: null,
};

export type ShareDialogAction =
  | { type: 'optionsArrived'; sectionKeys: string[] }
  | { type: 'toggleTeammate'; key: string }
  | { type: 'toggleAttendee'; email: string }
  | { type: 'fieldChanged'; text: string }
  | { type: 'addTyped' }
  | { type: 'removeManual'; email: string }
  | { type: 'clearRecipients' }
  | { type: 'searchChanged'; text: string }
  | { type: 'toggleSection'; key: string }
  | { type: 'selectSections'; keys: string[] }
  | { type: 'noteChanged'; text: string }
  /** The service's answer; `teammates` are the offered ones, to tell which picked teammate an address belongs to. */
  | { type: 'sendSucceeded'; result: ShareResult; teammates: readonly ShareRecipient[] }
  | { type: 'sendFailed' };

/** A teammate is picked by user id, or by e-mail when the service gives none. */
export function teammateKey(recipient: ShareRecipient): string {
  return recipient.userId ? recipient.userId : recipient.email;
}

/** Every external address chosen: the selected attendees, then the typed ones, each once. */
export function externalAddresses(state: Pick<ShareDialogState, 'attendees' | 'manual'>): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const address of [...state.attendees, ...state.manual]) {
    const lowered = address.toLowerCase();
    if (seen.has(lowered)) continue;
    seen.add(lowered);
    out.push(address);
  }
  return out;
}

export function recipientCount(state: ShareDialogState): number {
  return state.teammates.length + externalAddresses(state).length;
}

function toggle(list: string[], item: string): string[] {
  return list.includes(item) ? list.filter((x) => x !== item) : [...list, item];
}

/** A change of recipients, sections or note: whatever the last send said no longer holds. */
function changed(state: ShareDialogState, patch: Partial<ShareDialogState>): ShareDialogState {
  return { ...state, ...patch, sentCount: null, error: null };
}

export function shareDialogReducer(state: ShareDialogState, action: ShareDialogAction): ShareDialogState {
  switch (action.type) {
    case 'optionsArrived':
      // A fresh start each time the dialog opens: only the overview is picked, when the service offers it.
      return { ...initialShareDialogState, sections: action.sectionKeys.includes('overview') ? ['overview'] : [] };
    case 'toggleTeammate':
      return changed(state, { teammates: toggle(state.teammates, action.key) });
    case 'toggleAttendee': {
      const selected = state.attendees.includes(action.email);
      if (!selected && externalAddresses(state).length >= MAX_EXTERNAL_RECIPIENTS) {
        return { ...state, fieldError: 'limit' };
      }
      return changed(state, { attendees: toggle(state.attendees, action.email) });
    }
    case 'fieldChanged':
      return { ...state, field: action.text, fieldError: null };
    case 'addTyped': {
      const parsed = parseAddresses(state.field, externalAddresses(state));
      switch (parsed.kind) {
        case 'empty':
          return state;
        case 'invalid':
          return { ...state, fieldError: 'invalid' };
        case 'limit':
          return { ...state, fieldError: 'limit' };
        case 'ok':
          return changed(state, { manual: [...state.manual, ...parsed.added], field: '', fieldError: null });
      }
      return state;
    }
    case 'removeManual':
      return changed(state, { manual: state.manual.filter((x) => x !== action.email), fieldError: null });
    case 'clearRecipients':
      return changed(state, { teammates: [], attendees: [], manual: [], fieldError: null });
    case 'searchChanged':
      return { ...state, search: action.text };
    case 'toggleSection':
      return changed(state, { sections: toggle(state.sections, action.key) });
    case 'selectSections':
      return changed(state, { sections: action.keys });
    case 'noteChanged':
      return changed(state, { note: action.text.slice(0, MAX_NOTE_LENGTH) });
    case 'sendSucceeded': {
      const failed = action.result.failed;
      if (failed.length === 0) return { ...state, sentCount: action.result.sent, error: null };
      // Only the recipients it missed stay picked, so "Send" again does not mail the recap a second time to
      // everyone it reached (customers included).
      const missed = new Set(failed.map((address) => address.trim().toLowerCase()));
      const isMissed = (address: string) => missed.has(address.toLowerCase());
      const emailOf = new Map(action.teammates.map((r) => [teammateKey(r), r.email]));
      return {
        ...state,
        teammates: state.teammates.filter((key) => isMissed(emailOf.get(key) ?? key)),
        attendees: state.attendees.filter(isMissed),
        manual: state.manual.filter(isMissed),
        sentCount: null,
        error: { kind: 'partial', emails: failed },
      };
    }
    case 'sendFailed':
      return { ...state, sentCount: null, error: { kind: 'send' } };
    default:
      return state;
  }
}

/** Whether "Send summary" may go now. */
export function canSend(state: ShareDialogState, optionsLoaded: boolean, sending: boolean): boolean {
  const externals = externalAddresses(state).length;
  return (
    optionsLoaded &&
    !sending &&
    state.sentCount === null &&
    state.sections.length > 0 &&
    externals <= MAX_EXTERNAL_RECIPIENTS &&
    state.teammates.length + externals > 0
  );
}

export function shareRequestBody(state: ShareDialogState, organizationId: string): ShareRequestBody {
  const body: ShareRequestBody = {
    organizationId,
    sectionKeys: state.sections,
    teammateUserIds: state.teammates,
    externalEmails: externalAddresses(state),
  };
  const note = state.note.trim();
  if (note !== '') body.note = note;
  return body;
}

/** Whether a section written for the team is about to go outside the organization. */
export function showsInternalWarning(state: ShareDialogState, sections: ShareSection[]): boolean {
  const internal = sections.some((s) => s.internalOnly && state.sections.includes(s.key));
  return internal && externalAddresses(state).length > 0;
}

/** Case-insensitive substring of name, role title or e-mail. */
export function matchesSearch(recipient: ShareRecipient, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === '') return true;
  return [recipient.name, recipient.roleTitle, recipient.email].some(
    (field) => typeof field === 'string' && field.toLowerCase().includes(needle),
  );
}
