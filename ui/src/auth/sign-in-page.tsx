import { Alert, Anchor, Box, Button, Group, Image, Loader, Stack, Text, TextInput, Title } from '@mantine/core';
import { IconAlertTriangle, IconCheck, IconCopy } from '@tabler/icons-react';
import { type MouseEvent, useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { currentWindow, errorText, hostConfig, invoke, listen, openUrl } from '../host';
import { useDocumentTitle } from '../components';
import { recordSignIn, refreshAccessToken, sessionRecords } from '../session';
import { useAuth } from './auth-context';
import { readCallback, signInLink } from './logic/sign-in-link';
import { reloadPage } from './reload-page';

const BACKGROUND = 'linear-gradient(160deg, #0d1117 0%, #0f0a1e 100%)';
const GLOW = 'radial-gradient(circle 480px at 50% 30%, rgba(139, 92, 246, 0.18), transparent 70%)';
const DRAG_STRIP_PX = 36;

// The size the window had before the sign-in screen shrank it, kept across the reload that follows a sign-in so
// the signed-in app gets its room back.
const SIZE_BEFORE_SIGN_IN_KEY = 'halvern-size-before-sign-in';

async function rememberSizeBeforeSignIn(): Promise<void> {
  if (sessionStorage.getItem(SIZE_BEFORE_SIGN_IN_KEY)) return;
  const size = await currentWindow().innerPhysicalSize();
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

/** Store what the browser's callback carries; false when it lacks either part. */
async function acceptCallback(callbackUrl: string): Promise<boolean> {
  const callback = readCallback(callbackUrl);
  if (!callback) {
    console.warn('[auth] missing token or userId — aborting');
    return false;
  }
  await recordSignIn(callback.userId, callback.deviceToken, hostConfig().apiBaseUrl);
  return true;
}

type Problem =
  /** The loopback listener could not be opened; `detail` is the host's text. */
  | { kind: 'listener'; detail: string }
  /** The browser came back without a device token or user id. */
  | { kind: 'callback' }
  /** The callback was fine but could not be stored. */
  | { kind: 'save' };

type Phase =
  | { step: 'idle'; problem: Problem | null }
  | { step: 'starting' }
  /** The listener waits for the browser; `browserError` is set when no browser could be started. */
  | { step: 'waiting'; link: string; browserError: string | null }
  /** The callback arrived; the sign-in is being stored and the page reloads. */
  | { step: 'finishing' };

// The backdrop is dark in both schemes; this token keeps secondary lines readable on it in either.
const SECONDARY_TEXT = 'var(--halvern-backdrop-text-dimmed)';

/** Copy to the clipboard; where the page may not write it, select the text so Ctrl+C does. */
async function copyText(text: string, input: HTMLInputElement | null): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // Fall through to the selection.
  }
  if (!input) return false;
  input.focus();
  input.select();
  try {
    return document.execCommand('copy');
  } catch {
    return false;
  }
}

function ProblemAlert({ problem }: { problem: Problem }) {
  const t = useTranslations('auth');
  const text =
    problem.kind === 'listener'
      ? t('listenerFailed', { detail: problem.detail })
      : problem.kind === 'callback'
        ? t('callbackIncomplete')
        : t('saveFailed');
  return (
    <Alert color="red" variant="light" w="100%" icon={<IconAlertTriangle size={18} />} role="alert">
      <Text fz="sm">{text}</Text>
    </Alert>
  );
}

/** What the screen shows while the browser has the sign-in page: the link to open by hand, and a way back. */
function WaitingForBrowser({
  link,
  browserError,
  onCancel,
}: {
  link: string;
  browserError: string | null;
  onCancel: () => void;
}) {
  const t = useTranslations('auth');
  const inputRef = useRef<HTMLInputElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const [copy, setCopy] = useState<'idle' | 'copied' | 'manual'>('idle');

  // The button that was pressed is gone; keep the keyboard user's place on this screen.
  useEffect(() => cancelRef.current?.focus(), []);
  useEffect(() => {
    if (copy !== 'copied') return;
    const timer = window.setTimeout(() => setCopy('idle'), 2000);
    return () => window.clearTimeout(timer);
  }, [copy]);

  const openYourself = (event: MouseEvent) => {
    event.preventDefault();
    openUrl(link).catch((error: unknown) => console.warn('[auth] failed to open system browser:', errorText(error)));
  };

  return (
    <Stack gap="md" align="center" w="100%" data-testid="sign-in-waiting">
      {browserError === null ? (
        <Group gap="xs" wrap="nowrap" role="status">
          <Loader color="violet" size="xs" />
          <Text fz="sm" c={SECONDARY_TEXT}>
            {t('browserOpened')}
          </Text>
        </Group>
      ) : (
        <Alert color="yellow" variant="light" w="100%" icon={<IconAlertTriangle size={18} />} role="alert">
          <Text fz="sm">{t('browserFailed', { detail: browserError })}</Text>
        </Alert>
      )}
      <Stack gap={6} w="100%">
        <Anchor href={link} onClick={openYourself} fz="sm" c="violet.3" ta="center">
          {t('openYourself')}
        </Anchor>
        <Group gap={6} wrap="nowrap" w="100%">
          <TextInput
            ref={inputRef}
            value={link}
            readOnly
            size="xs"
            flex={1}
            aria-label={t('signInLink')}
            onFocus={(event) => event.currentTarget.select()}
            styles={{
              input: {
                background: 'rgba(255, 255, 255, 0.06)',
                borderColor: 'rgba(255, 255, 255, 0.14)',
                color: '#e2e8f0',
                fontFamily: 'var(--mantine-font-family-monospace)',
              },
            }}
          />
          <Button
            size="xs"
            variant="light"
            color="violet"
            leftSection={copy === 'copied' ? <IconCheck size={14} /> : <IconCopy size={14} />}
            onClick={() => void copyText(link, inputRef.current).then((ok) => setCopy(ok ? 'copied' : 'manual'))}
          >
            {copy === 'copied' ? t('copied') : t('copyLink')}
          </Button>
        </Group>
        {copy === 'manual' ? (
          <Text fz="xs" c={SECONDARY_TEXT} role="status">
            {t('copyManually')}
          </Text>
        ) : null}
      </Stack>
      <Button ref={cancelRef} variant="subtle" color="gray" size="sm" onClick={onCancel}>
        {t('cancel')}
      </Button>
    </Stack>
  );
}

/**
 * The sign-in screen at "/auth": a compact window and one button that signs in through the system browser. While
 * the browser has the sign-in page the screen says so, offers the page's link to open by hand, and can be
 * cancelled; a failure says what went wrong.
 */
export function SignInPage() {
  const { loading, isLoggedIn } = useAuth();
  const navigate = useNavigate();
  const t = useTranslations('auth');
  const tApp = useTranslations('app');
  useDocumentTitle(tApp('signInScreen'));
  const unlistenRef = useRef<(() => void) | null>(null);
  const pressRef = useRef(0);
  const signInRef = useRef<HTMLButtonElement>(null);
  const [phase, setPhase] = useState<Phase>({ step: 'idle', problem: null });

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

  const cancel = () => {
    dropSubscription();
    setPhase({ step: 'idle', problem: null });
    // Back on the button the user started from.
    window.setTimeout(() => signInRef.current?.focus(), 0);
  };

  const signIn = async () => {
    dropSubscription();
    const press = pressRef.current;
    const current = () => press === pressRef.current;
    setPhase({ step: 'starting' });
    const failedToListen = (error: unknown) => {
      console.warn('[auth] could not start the sign-in listener:', errorText(error));
      if (!current()) return;
      dropSubscription();
      setPhase({ step: 'idle', problem: { kind: 'listener', detail: errorText(error) } });
    };
    let unlisten: () => void;
    try {
      unlisten = await listen('oauth://url', (payload) => {
        if (!current()) return;
        dropSubscription();
        setPhase({ step: 'finishing' });
        void acceptCallback(String(payload))
          .then(async (accepted) => {
            if (!accepted) return setPhase({ step: 'idle', problem: { kind: 'callback' } });
            if (sessionRecords.tokenPersistence === 'kept') return reloadPage();
            // The credential store failed or did not answer: the device token lives only in this page's memory,
            // and a reload would start from a session file without it. Sign in here instead; the auth context
            // follows the token the exchange writes to the session store, and the notice says the sign-in lasts
            // until the program restarts.
            if (!(await refreshAccessToken())) setPhase({ step: 'idle', problem: { kind: 'save' } });
          })
          .catch((error: unknown) => {
            console.warn('[auth] could not store the sign-in:', errorText(error));
            setPhase({ step: 'idle', problem: { kind: 'save' } });
          });
      });
    } catch (error) {
      return failedToListen(error);
    }
    // A later press, a cancel or an unmount while the subscription was being made has already moved on.
    if (!current()) return unlisten();
    unlistenRef.current = unlisten;

    // The listener and the browser are two steps, so the page knows the link it can offer by hand and can tell
    // a listener that failed from a browser that did not start.
    let port: number;
    try {
      port = await invoke('start_oauth_server', {});
    } catch (error) {
      return failedToListen(error);
    }
    if (!current()) return;
    const link = signInLink(`${hostConfig().webAppBaseUrl}/auth/desktop`, port);
    setPhase({ step: 'waiting', link, browserError: null });
    try {
      await openUrl(link);
    } catch (error) {
      // The listener keeps waiting: the page can still be opened by hand.
      console.warn('[auth] failed to open system browser:', errorText(error));
      if (current()) setPhase({ step: 'waiting', link, browserError: errorText(error) });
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

  const waiting = phase.step === 'waiting';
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
        maw={waiting ? 360 : 300}
      >
        <Image src="/logos/halvern-white.svg" h={36} w="auto" alt="Halvern" />
        <Stack gap={6} align="center">
          <Title order={1} c="white" fz={26} fw={700} ta="center" style={{ letterSpacing: '-0.02em' }}>
            {waiting ? t('waitingTitle') : t('welcomeBack')}
          </Title>
          {/* The backdrop is dark in both schemes, so the scheme's own dimmed grey would vanish in the light one. */}
          <Text size="sm" c={SECONDARY_TEXT} ta="center" lh={1.6}>
            {phase.step !== 'waiting'
              ? t('subtitle')
              : phase.browserError === null
                ? t('waitingSubtitle')
                : t('waitingSubtitleNoBrowser')}
          </Text>
        </Stack>
        {phase.step === 'waiting' ? (
          <WaitingForBrowser link={phase.link} browserError={phase.browserError} onCancel={cancel} />
        ) : phase.step === 'finishing' ? (
          <Group gap="xs" role="status">
            <Loader color="violet" size="xs" />
            <Text fz="sm" c={SECONDARY_TEXT}>
              {t('finishing')}
            </Text>
          </Group>
        ) : (
          <>
            {phase.step === 'idle' && phase.problem ? <ProblemAlert problem={phase.problem} /> : null}
            <Button
              ref={signInRef}
              fullWidth
              size="md"
              loading={phase.step === 'starting'}
              onClick={() => void signIn()}
              style={{ background: 'linear-gradient(135deg, #8b5cf6 0%, #3b82f6 100%)', border: 0 }}
            >
              {t('signIn')}
            </Button>
          </>
        )}
      </Stack>
    </Box>
  );
}
