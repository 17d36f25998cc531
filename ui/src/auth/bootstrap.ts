import { useEffect, useRef } from 'react';
import { fetchMe, fetchWorkspaces } from '../api';
import { errorText } from '../host';
import { authStore, updateSessionRecord } from '../session';
import { useAuth } from './auth-context';
import { userFromMe, workspacesFrom } from './logic/profile';

/**
 * Load the profile and the workspaces after sign-in and keep a copy in the session record. A failure leaves
 * what the record provided and still marks the store bootstrapped, so screens waiting for it go on.
 */
export async function bootstrapUserAndWorkspaces(): Promise<void> {
  try {
    const [me, workspacesResponse] = await Promise.all([fetchMe(), fetchWorkspaces()]);
    const user = userFromMe(me);
    const { workspaces, suggestedOrgId } = workspacesFrom(workspacesResponse);
    if (user) authStore.setUser(user);
    authStore.setWorkspaces(workspaces, suggestedOrgId);
    authStore.setBootstrapped();
    if (user) await updateSessionRecord({ user, workspaces, orgId: authStore.getState().orgId });
  } catch (error) {
    console.warn('[useBootstrap] failed:', errorText(error));
    authStore.setBootstrapped();
  }
}

/** Run the bootstrap once per mount of the caller (the application frame), as soon as a sign-in is established. */
export function useUserAndWorkspaceBootstrap(): void {
  const { loading, isLoggedIn } = useAuth();
  const ran = useRef(false);
  useEffect(() => {
    if (ran.current || loading || !isLoggedIn) return;
    ran.current = true;
    void bootstrapUserAndWorkspaces();
  }, [loading, isLoggedIn]);
}
