import { useAuth } from '../auth';
import { refreshAccessToken, useAuthStore } from '../session';

/** Who reads a meeting's live data, and for which workspace; a caller may name either (null included). */
export interface LiveCredentialOptions {
  /** Defaults to the signed-in access token. */
  accessToken?: string | null;
  /** Defaults to the selected workspace. */
  organizationId?: string | null;
}

export interface LiveCredentials {
  accessToken: string | null;
  organizationId: string | null;
  /** Gets the page a new access token after a 401 (null when none can be had). */
  refreshToken: () => Promise<string | null>;
}

/** The token and workspace the live reads use (the caller's own where given, else the page's), and the page's refresh. */
export function useLiveCredentials(options: LiveCredentialOptions = {}): LiveCredentials {
  const auth = useAuth();
  const storeOrgId = useAuthStore((s) => s.orgId);
  return {
    accessToken: options.accessToken !== undefined ? options.accessToken : auth.accessToken,
    organizationId: options.organizationId !== undefined ? options.organizationId : storeOrgId,
    refreshToken: refreshAccessToken,
  };
}
