import { createContext, type ReactNode, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import { identify, trackAppOpened } from '../analytics';
import { currentWindowLabel, errorText, isPermissionGranted, requestPermission } from '../host';
import {
  authStore,
  isTokenFresh,
  readSessionRecord,
  refreshAccessToken,
  resetSessionRecord,
  resumeSession,
  retireSession,
  useHasAccessToken,
} from '../session';

export interface AuthContextValue {
  /** A sign-in was established in this page. */
  isLoggedIn: boolean;
  /** The start-up decision has not finished yet. */
  loading: boolean;
  signOut: () => Promise<void>;
}

/** What a screen without a provider above it sees. */
const signedOutDefault: AuthContextValue = {
  isLoggedIn: false,
  loading: true,
  signOut: async () => {},
};

export const AuthContext = createContext<AuthContextValue>(signedOutDefault);

export function useAuth(): AuthContextValue {
  return useContext(AuthContext);
}

/** How long start-up may take before the sign-in screen shows; the start-up itself keeps going. */
export const STARTUP_TIMEOUT_MS = 8_000;

/** Where the page's sign-in stands; the token itself lives only in the session store, which alone writes it. */
type Phase = 'loading' | 'signed-in' | 'signed-out';

export function AuthProvider({ children }: { children: ReactNode }) {
  const [phase, setPhase] = useState<Phase>('loading');
  const hasToken = useHasAccessToken();
  const established = useRef(false);
  const loadingRef = useRef(true);
  const started = useRef(false);

  const establish = useCallback(() => {
    established.current = true;
    loadingRef.current = false;
    setPhase('signed-in');
  }, []);

  const showSignedOut = useCallback(() => {
    loadingRef.current = false;
    setPhase('signed-out');
  }, []);

  // The 8 s limit: a hanging store or network shows the sign-in screen; a late result may still sign in.
  useEffect(() => {
    const timer = setTimeout(() => {
      if (loadingRef.current) showSignedOut();
    }, STARTUP_TIMEOUT_MS);
    return () => clearTimeout(timer);
  }, [showSignedOut]);

  // Start-up, once per page.
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void (async () => {
      try {
        if (await resumeSession()) return establish();
      } catch (error) {
        console.warn('[auth] start-up failed:', errorText(error));
      }
      if (!established.current) showSignedOut();
    })();
  }, [establish, showSignedOut]);

  // Watcher: a revoked refresh anywhere in the page clears the store's token; follow it out. A token that
  // arrives after start-up gave up (a sign-in finished without a reload, a late start-up) signs the page in. A token
  // refreshed elsewhere (a 401, a stream) needs nothing here: the transports read it from the store.
  useEffect(
    () =>
      authStore.subscribe(() => {
        const present = authStore.getState().accessToken !== null;
        if (!established.current && present && !loadingRef.current) return establish();
        if (!established.current || present) return;
        console.warn('[auth] authStore.accessToken cleared while session was established → forcing logout');
        established.current = false;
        setPhase('signed-out');
      }),
    [establish],
  );

  // Re-check on focus, on reconnect and on visibility changes: refresh a token that is no longer fresh.
  const isLoggedIn = phase === 'signed-in' && hasToken;
  useEffect(() => {
    if (!isLoggedIn) return;
    const recheck = () => {
      void (async () => {
        if (!established.current) return;
        const record = await readSessionRecord();
        if (isTokenFresh(record.cachedTokenExpiry, Date.now())) return;
        await refreshAccessToken();
      })().catch((error: unknown) => console.warn('[auth] re-check failed:', errorText(error)));
    };
    window.addEventListener('focus', recheck);
    window.addEventListener('online', recheck);
    document.addEventListener('visibilitychange', recheck);
    return () => {
      window.removeEventListener('focus', recheck);
      window.removeEventListener('online', recheck);
      document.removeEventListener('visibilitychange', recheck);
    };
  }, [isLoggedIn]);

  // Once signed in: ask for notification permission (main window: the host grants it there only) and record
  // the start for analytics.
  const askedPermission = useRef(false);
  useEffect(() => {
    if (!isLoggedIn || currentWindowLabel() !== 'main') return;
    trackAppOpened();
    if (askedPermission.current) return;
    askedPermission.current = true;
    void (async () => {
      if (!(await isPermissionGranted())) await requestPermission();
    })().catch(() => undefined);
  }, [isLoggedIn]);

  // Identity and workspace for analytics, whenever they become known or change.
  useEffect(() => {
    let last = '';
    const report = () => {
      const { user, orgId } = authStore.getState();
      if (!user) return;
      const key = `${user.userId}|${orgId ?? ''}`;
      if (key === last) return;
      last = key;
      identify({ userId: user.userId, email: user.email, orgId });
    };
    report();
    return authStore.subscribe(report);
  }, []);

  const signOut = useCallback(async () => {
    established.current = false;
    loadingRef.current = false;
    setPhase('signed-out');
    try {
      await retireSession(resetSessionRecord);
    } catch (error) {
      console.warn('[auth] could not clear the session record:', errorText(error));
    }
  }, []);

  const value = useMemo<AuthContextValue>(
    () => ({ isLoggedIn, loading: phase === 'loading', signOut }),
    [isLoggedIn, phase, signOut],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
