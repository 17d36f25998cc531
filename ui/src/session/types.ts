export interface User {
  userId: string;
  email: string;
  firstName: string | null;
  lastName: string | null;
}

export interface Workspace {
  organizationId: string;
  name: string;
  slug: string | null;
  roleTitle: string;
}

/** The sign-in state kept across restarts, under "session" in "session-<host>.json". */
export interface SessionRecord {
  deviceToken: string | null;
  deviceTokenApiUrl: string | null;
  userId: string | null;
  cachedAccessToken: string | null;
  cachedTokenExpiry: number | null;
  user: User | null;
  workspaces: Workspace[];
  orgId: string | null;
}

export function defaultSessionRecord(): SessionRecord {
  return {
    deviceToken: null,
    deviceTokenApiUrl: null,
    userId: null,
    cachedAccessToken: null,
    cachedTokenExpiry: null,
    user: null,
    workspaces: [],
    orgId: null,
  };
}
