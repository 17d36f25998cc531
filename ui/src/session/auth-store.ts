import { useSyncExternalStore } from 'react';
import type { User, Workspace } from './types';

/** The page-wide auth state that every screen can read and observe. */
export interface AuthState {
  orgId: string | null;
  workspaces: Workspace[];
  user: User | null;
  /** True once the profile is known (from the record or the bootstrap) or the bootstrap failed. */
  bootstrapped: boolean;
  accessToken: string | null;
}

const initialState: AuthState = {
  orgId: null,
  workspaces: [],
  user: null,
  bootstrapped: false,
  accessToken: null,
};

export class AuthStore {
  private state: AuthState = initialState;
  private readonly listeners = new Set<() => void>();

  getState = (): AuthState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  setOrgId(orgId: string): void {
    this.set({ orgId });
  }

  /** Sets the list; selects `suggestedOrgId` only when no workspace is selected yet. */
  setWorkspaces(workspaces: Workspace[], suggestedOrgId: string | null): void {
    this.set({ workspaces, orgId: this.state.orgId ?? suggestedOrgId });
  }

  setUser(user: User): void {
    this.set({ user });
  }

  setBootstrapped(): void {
    this.set({ bootstrapped: true });
  }

  clearOrg(): void {
    this.set({ orgId: null });
  }

  /** Only the refresh (`refresh.ts`) and tests' `session/testing` write the token; everything else reads it. */
  setAccessToken(accessToken: string | null): void {
    this.set({ accessToken });
  }

  reset(): void {
    this.state = initialState;
    this.notify();
  }

  private set(patch: Partial<AuthState>): void {
    const changed = (Object.keys(patch) as (keyof AuthState)[]).some((k) => patch[k] !== this.state[k]);
    if (!changed) return;
    this.state = { ...this.state, ...patch };
    this.notify();
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

export const authStore = new AuthStore();

/** Read a slice of the auth state and re-render when it changes. Select fields, not new objects. */
export function useAuthStore<T>(selector: (state: AuthState) => T): T {
  return useSyncExternalStore(authStore.subscribe, () => selector(authStore.getState()));
}

/** The access token as a request or stream leaves; only the transports read it (`api/`, `live/`'s stream client). */
export function currentAccessToken(): string | null {
  return authStore.getState().accessToken;
}

/** Whether the page holds an access token now; screens gate their reads on it without seeing the token. */
export function useHasAccessToken(): boolean {
  return useAuthStore((s) => s.accessToken !== null);
}

/** The workspace a meeting's reads use: the caller's own where given (null included), else the selected one. */
export function useWorkspaceId(given?: string | null): string | null {
  const selected = useAuthStore((s) => s.orgId);
  return given !== undefined ? given : selected;
}
