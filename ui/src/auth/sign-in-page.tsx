import { Box, Button, Image, Loader, Stack, Text, Title } from '@mantine/core';
import { useEffect, useRef, type MouseEvent } from 'react';
import { useNavigate } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { invoke, listen } from '../host/bridge';
import { useDocumentTitle } from '../components/use-document-title';
import { hostConfig } from '../host/environment';
import { errorText } from '../host/host-error';
import { currentWindow } from '../host/window';
import { useAuth } from './auth-context';
import { reloadPage } from './reload-page';
import { saveDeviceToken, updateSessionRecord } from './session-record';

const BACKGROUND = 'linear-gradient(160deg, #0d1117 0%, #0f0a1e 100%)';
const GLOW = 'radial-gradient(circle 480px at 50% 30%, rgba(139, 92, 246, 0.18), transparent 70%)';
const DRAG_STRIP_PX = 36;

// The size the window had before the sign-in screen shrank it, kept across the reload that follows a sign-in so
// the signed-in app gets its room back.
const SIZE_BEFORE_SIGN_IN_KEY = 'halvern-size-before-sign-in';

async function rememberSizeBeforeSignIn(): Promise<void> {
  if (sessionStorage.getItem(SIZE_BEFORE_SIGN_IN_KEY)) return;
  const size = await currentWindow().innerSize();
  if (!size || !(size.width > 0) || !(size.height > 0)) return;
  // The host reports physical pixels; sizes are set in logical ones.
  const ratio = window.devicePixelRatio || 1;
  sessionStorage.setItem(
    SIZE_BEFORE_SIGN_IN_KEY,
    JSON.stringify({ width: Math.round(size.width / ratio), height: Math.round(size.height / ratio) }),
  );
}

function restoreSizeBeforeSignIn(): void {
  const stored = sessionStorage.getItem(SIZE_BEFORE_SIGN_IN_KEY);
  if (!stored) return;
  sessionStorage.removeItem(SIZE_BEFORE_SIGN_IN_KEY);
  try {
    const { width, height } = JSON.parse(stored) as { width: number; height: number };
    currentWindow()
      .setSize(width, height)
      .catch((error: unknown) => console.warn('[auth] could not restore the window size:', errorText(error)));
  } catch {
    // a malformed entry: keep the current size
  }
}

/** Let the window follow the mouse from a primary-button press (the window has no title bar to grab). */
function startDragging(event: MouseEvent) {
  if (event.button !== 0) return;
  currentWindow()
    .startDragging()
    .catch((error: unknown) => console.warn('[auth] could not drag the window:', errorText(error)));
}

/** Read the browser's callback and store what it carries; false when it lacks either part. */
async function acceptCallback(callbackUrl: string): Promise<boolean> {
  let deviceToken: string | null = null;
  let userId: string | null = null;
  try {
    const params = new URL(callbackUrl).searchParams;
    deviceToken = params.get('device_token');
    userId = params.get('user_id');
  } catch {
    // An unparsable callback carries nothing usable.
  }
  if (!deviceToken || !userId) {
    console.warn('[auth] missing token or userId — aborting');
    return false;
  }
  // A cached access token belongs to whoever signed in before; it must not outlive this sign-in.
  await updateSessionRecord({ userId, cachedAccessToken: null, cachedTokenExpiry: null });
  await saveDeviceToken(deviceToken, hostConfig().apiBaseUrl);
  return true;
}

/** The sign-in screen at "/auth": a compact window and one button that signs in through the system browser. */
export function SignInPage() {
  const { loading, isLoggedIn } = useAuth();
  const navigate = useNavigate();
  const t = useTranslations('auth');
  const tApp = useTranslations('app');
  useDocumentTitle(tApp('signInScreen'));
  const unlistenRef = useRef<(() => void) | null>(null);
  const pressRef = useRef(0);

  const dropSubscription = () => {
    pressRef.current += 1;
    unlistenRef.current?.();
    unlistenRef.current = null;
  };

  useEffect(() => {
    const win = currentWindow();
    rememberSizeBeforeSignIn()
      .catch(() => undefined)
      .then(() => Promise.all([win.setSize(440, 640), win.setResizable(true), win.setAlwaysOnTop(false)]))
      .catch((error: unknown) => console.warn('[auth] could not size the sign-in window:', errorText(error)));
    return () => {
      dropSubscription();
      // Leaving the sign-in screen (signed in) gives the window back the size it had before.
      restoreSizeBeforeSignIn();
    };
  }, []);

  useEffect(() => {
    if (!loading && isLoggedIn) navigate('/', { replace: true });
  }, [loading, isLoggedIn, navigate]);

  const signIn = async () => {
    dropSubscription();
    const press = pressRef.current;
    const unlisten = await listen('oauth://url', (payload) => {
      if (press !== pressRef.current) return;
      dropSubscription();
      void acceptCallback(String(payload))
        .then((accepted) => {
          if (accepted) reloadPage();
        })
        .catch((error: unknown) => console.warn('[auth] could not store the sign-in:', errorText(error)));
    });
    // A later press or an unmount while the subscription was being made has already moved on.
    if (press !== pressRef.current) return unlisten();
    unlistenRef.current = unlisten;
    try {
      await invoke('start_desktop_auth', { bridgeUrl: `${hostConfig().webAppBaseUrl}/auth/desktop` });
    } catch (error) {
      if (press === pressRef.current) dropSubscription();
      console.warn('[auth] failed to open system browser:', errorText(error));
    }
  };

  if (loading) {
    return (
      <Box
        h="100vh"
        style={{ background: BACKGROUND, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
        onMouseDown={startDragging}
        data-testid="sign-in-loading"
        component="main"
        aria-busy="true"
      >
        <Loader color="violet" size="sm" />
      </Box>
    );
  }

  return (
    <Box component="main" h="100vh" pos="relative" style={{ background: BACKGROUND, overflow: 'hidden' }}>
      <Box pos="absolute" inset={0} style={{ background: GLOW, pointerEvents: 'none' }} />
      <Box
        pos="absolute"
        top={0}
        left={0}
        right={0}
        h={DRAG_STRIP_PX}
        style={{ zIndex: 1 }}
        onMouseDown={startDragging}
        data-testid="drag-strip"
      />
      <Stack
        pos="relative"
        h="100%"
        align="center"
        justify="center"
        gap="lg"
        px="lg"
        mx="auto"
        maw={300}
      >
        <Image src="/logos/halvern-white.svg" h={36} w="auto" alt="Halvern" />
        <Stack gap={6} align="center">
          <Title order={1} c="white" fz={26} fw={700} style={{ letterSpacing: '-0.02em' }}>
            {t('welcomeBack')}
          </Title>
          {/* The backdrop is dark in both schemes, so the scheme's own dimmed grey would vanish in the light one. */}
          <Text size="sm" c="var(--halvern-backdrop-text-dimmed)" ta="center" lh={1.6}>
            {t('subtitle')}
          </Text>
        </Stack>
        <Button
          fullWidth
          size="md"
          onClick={() => void signIn()}
          style={{ background: 'linear-gradient(135deg, #8b5cf6 0%, #3b82f6 100%)', border: 0 }}
        >
          {t('signIn')}
        </Button>
      </Stack>
    </Box>
  );
}
