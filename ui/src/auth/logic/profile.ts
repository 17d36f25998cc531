import type { MeResponse, WorkspacesResponse } from '../../api';
import type { User, Workspace } from '../../session';

/** The signed-in user from "/auth/me", or null when the service says nobody is signed in. */
export function userFromMe(me: MeResponse): User | null {
  if (me.isLoggedIn !== true || !me.user) return null;
  return {
    userId: me.user.userId,
    email: me.user.email,
    firstName: me.user.firstName ?? null,
    lastName: me.user.lastName ?? null,
  };
}

/** The workspaces from "/workspaces" and the one the service suggests selecting. */
export function workspacesFrom(response: WorkspacesResponse): {
  workspaces: Workspace[];
  suggestedOrgId: string | null;
} {
  const workspaces = (response.workspaces ?? []).map((item) => ({
    organizationId: item.membership.organization_id,
    name: item.organization?.name ?? 'Workspace',
    slug: item.organization?.slug ?? null,
    roleTitle: item.membership.role_title,
  }));
  return {
    workspaces,
    suggestedOrgId: response.currentWorkspaceId ?? workspaces[0]?.organizationId ?? null,
  };
}
