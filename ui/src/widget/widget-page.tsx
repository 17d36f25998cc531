import { Avatar, Loader, useComputedColorScheme, VisuallyHidden } from '@mantine/core';
import {
  IconChevronDown,
  IconExternalLink,
  IconLayersSubtract,
  IconSquare,
  IconX,
} from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { memo, useCallback, useEffect, useId, useMemo, useReducer, useRef, useState, type CSSProperties, type PointerEvent } from 'react';
import { useNavigate, useParams, useSearchParams } from 'react-router-dom';
import { useLocale, useTranslations } from 'use-intl';
import { track } from '../analytics';
import { activeSessionOptions, sessionContextOptions } from '../api';
import { useAuth } from '../auth';
import { useAuthStore } from '../session';
import { DeferredTooltip, LiveAnnouncer } from '../components';
import { emit, invoke } from '../host';
import { useHostEvent } from '../host';
import { currentWindow } from '../host';
import { COACH_AVATAR, useCoachingHistory } from '../coaching';
import { coachingConnection, ConnectionAnnouncer, useConnectionText, type CoachingConnection } from '../live';
import { useLiveCoaching } from '../live';
import { useTipText } from '../live';
import {
  applyEndEvent,
  feedShowsIdle,
  generatingNewTip,
  initialEndState,
  tipShown,
  tipTime,
  peekText,
  type ShownTip,
  unreadCount,
  withKnownAnswers,
  type EndEvent,
} from './logic/content';
import { effectiveMode, readWidgetMode, WIDGET_MODE_KEY, widgetPalette, type WidgetMode, type WidgetPalette } from './logic/palette';
import { retargetDecision } from './logic/retarget';
import type { ResizeDirection } from './logic/sizing';
import { useWidgetAsk } from './use-widget-ask';
import { useWidgetWindow, type WidgetWindow } from './use-widget-window';
import { WidgetBuyers } from './widget-buyers';
import { WidgetFeed, WidgetQuestionBox } from './widget-feed';
import classes from './widget.module.css';

/** How far the pill must be dragged before it moves the window: a click on it stays a click. */
const PILL_DRAG_THRESHOLD = 4;

const QUICK_ACTIONS = ['answer', 'askNext', 'value', 'recap'] as const;

const HANDLES: ResizeDirection[] = ['North', 'South', 'West', 'East', 'NorthEast', 'SouthEast'];

/** The document is see-through and rounded while the widget shows; everything goes back when it leaves. */
function useTransparentDocument(): void {
  useEffect(() => {
    const html = document.documentElement;
    const root = document.getElementById('root');
    const saved = {
      html: html.style.background,
      body: document.body.style.background,
      root: root?.style.cssText ?? '',
    };
    html.classList.add('halvern-transparent-page');
    html.style.setProperty('background', 'transparent', 'important');
    document.body.style.setProperty('background', 'transparent', 'important');
    if (root) {
      root.style.setProperty('background', 'transparent', 'important');
      root.style.setProperty('box-shadow', 'none', 'important');
      root.style.setProperty('border-radius', '18px', 'important');
    }
    return () => {
      html.classList.remove('halvern-transparent-page');
      html.style.background = saved.html;
      document.body.style.background = saved.body;
      if (root) root.style.cssText = saved.root;
    };
  }, []);
}

function readStoredMode(): WidgetMode {
  try {
    return readWidgetMode(localStorage.getItem(WIDGET_MODE_KEY));
  } catch {
    return 'glass';
  }
}

/** The chosen look, and whether the desktop can show it (glass needs a compositing window manager). */
function useDisplayMode(): { mode: WidgetMode; drawn: WidgetMode; toggle: () => void } {
  const [mode, setMode] = useState<WidgetMode>(readStoredMode);
  const [composited, setComposited] = useState(true);
  useEffect(() => {
    let stopped = false;
    currentWindow()
      .isComposited()
      .then((value) => {
        if (!stopped) setComposited(value);
      })
      // An older host without the query: trust the look the user chose.
      .catch(() => undefined);
    return () => {
      stopped = true;
    };
  }, []);
  const toggle = useCallback(() => {
    setMode((current) => {
      const next: WidgetMode = current === 'glass' ? 'normal' : 'glass';
      try {
        localStorage.setItem(WIDGET_MODE_KEY, next);
      } catch {
        // The look still changes for this window.
      }
      return next;
    });
  }, []);
  return { mode, drawn: effectiveMode(mode, composited), toggle };
}

function paletteStyle(p: WidgetPalette): CSSProperties {
  return {
    '--w-bg': p.containerBg,
    '--w-border': p.containerBorder,
    '--w-text': p.primaryText,
    '--w-text-2': p.secondaryText,
    '--w-muted': p.mutedText,
    '--w-divider': p.divider,
    '--w-backdrop': p.backdrop,
    '--w-pill': p.pillBg,
    '--w-btn': p.buttonBg,
    '--w-btn-hover': p.buttonHover,
    '--w-bar-divider': p.barDivider,
    '--w-row-hover': p.rowHover,
    '--w-bubble': p.bubbleBg,
    '--w-bubble-border': p.bubbleBorder,
    '--w-input': p.inputBg,
  } as CSSProperties;
}

/** Whether a press landed on a control (which never starts a window drag). */
function onControl(event: PointerEvent<HTMLElement>): boolean {
  return event.target instanceof Element && event.target.closest('button, a, input, textarea') !== null;
}

/** The dot pulses only while coaching is live: never while a stream is down or the session has stopped. */
function CoachAvatar({ connection, tooltip }: { connection: CoachingConnection['kind']; tooltip: string | null }) {
  const live = connection === 'live';
  const ended = connection === 'ended';
  const [reducedMotion] = useState(
    () => typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches,
  );
  const avatar = (
    <span className={classes.avatarWrap}>
      <Avatar src={COACH_AVATAR} size={30} radius="xl" alt="">
        O
      </Avatar>
      {ended ? null : (
        <span
          className={`${classes.dot} ${live && !reducedMotion ? classes.dotPulse : ''}`}
          data-connection={connection}
          data-widget-dot-pulsing={(live && !reducedMotion) || undefined}
          aria-hidden
        />
      )}
    </span>
  );
  return tooltip ? (
    <DeferredTooltip label={tooltip} withArrow position="bottom-start">
      {avatar}
    </DeferredTooltip>
  ) : (
    avatar
  );
}

/** The small window beside the video call: the latest tip, who is on, quick questions and their answers. */
export function WidgetPage() {
  const { calendarEventId = '' } = useParams();
  const navigate = useNavigate();
  const t = useTranslations('widget');
  const tDock = useTranslations('liveSession.dock');
  const locale = useLocale();
  const scheme = useComputedColorScheme('light');
  const auth = useAuth();
  const organizationId = useAuthStore((s) => s.orgId);

  useTransparentDocument();

  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      emit('widget:ready', null).catch((error: unknown) => console.warn('[widget] could not announce itself:', error));
    });
    return () => cancelAnimationFrame(frame);
  }, []);

  const windowControl = useWidgetWindow();

  // The seller's shortcut: the widget comes forward (expanded) with the keyboard in its question box. A widget the
  // shortcut opened asks for it in its address; one already open hears it from the host. The box appears once the
  // sign-in is read, so it is looked for each frame for a while.
  const [search] = useSearchParams();
  const { minimized, toggle: toggleMinimized } = windowControl;
  const focusQuestion = useCallback(() => {
    if (minimized) toggleMinimized();
    const started = performance.now();
    const focusWhenShown = () => {
      const box = document.querySelector<HTMLTextAreaElement>('main textarea');
      if (box) box.focus();
      else if (performance.now() - started < 10_000) requestAnimationFrame(focusWhenShown);
    };
    requestAnimationFrame(focusWhenShown);
  }, [minimized, toggleMinimized]);
  useHostEvent('shortcut:focus-question', focusQuestion);
  const focusAsked = useRef(search.get('focus') === 'question');
  useEffect(() => {
    if (!focusAsked.current) return;
    focusAsked.current = false;
    focusQuestion();
  }, [focusQuestion]);
  const display = useDisplayMode();
  const palette = widgetPalette(display.drawn, scheme);

  const ready = Boolean(auth.isLoggedIn && organizationId && calendarEventId);

  const tracked = useRef(false);
  useEffect(() => {
    if (tracked.current || !calendarEventId || !auth.isLoggedIn) return;
    tracked.current = true;
    track('desktop_widget_opened', { calendarEventId });
  }, [auth.isLoggedIn, calendarEventId]);

  // --- the call's state ---
  const [end, dispatchEnd] = useReducer((s: typeof initialEndState, e: EndEvent) => applyEndEvent(s, e), initialEndState);
  const history = useCoachingHistory(calendarEventId, { enabled: ready });
  const onSessionEnded = useCallback(() => dispatchEnd({ type: 'stream-ended' }), []);
  const coaching = useLiveCoaching(calendarEventId, { enabled: ready, onSessionEnded, onReconnect: history.refetch });
  const context = useQuery({ ...sessionContextOptions(calendarEventId, organizationId), enabled: ready });
  useEffect(() => {
    if (context.data) dispatchEnd({ type: 'context', endedAt: context.data.endedAt });
  }, [context.data]);
  const active = useQuery({ ...activeSessionOptions(organizationId), enabled: ready });
  useEffect(() => {
    if (active.status === 'success') {
      dispatchEnd({ type: 'poll', calendarEventId, activeCalendarEventId: active.data?.active?.calendarEventId ?? null });
    }
  }, [active.dataUpdatedAt, active.status, active.data, calendarEventId]);

  // The host re-targets an open widget to another meeting; the route key rebuilds the page for it. A meeting that
  // starts by itself while this call runs is only offered (the seller may be mid-sentence in this one).
  const [offer, setOffer] = useState<string | null>(null);
  const follow = useCallback(
    (target: string) => navigate(`/widget/${encodeURIComponent(target)}`),
    [navigate],
  );
  useHostEvent('widget:navigate', (payload) => {
    if (!payload || typeof payload.calendarEventId !== 'string' || payload.calendarEventId === '') return;
    const decision = retargetDecision({
      current: calendarEventId,
      target: payload.calendarEventId,
      automatic: payload.automatic === true,
      currentLive: !end.ended,
    });
    if (decision === 'offer') setOffer(payload.calendarEventId);
    else if (decision === 'follow') follow(payload.calendarEventId);
  });
  const offered = useQuery({ ...sessionContextOptions(offer ?? '', organizationId), enabled: ready && offer !== null });

  const questions = useWidgetAsk({ calendarEventId, signedIn: auth.isLoggedIn, organizationId });
  const [draft, setDraft] = useState('');

  const asked = useMemo(
    () => withKnownAnswers(questions.items, coaching.turns, history.turns),
    [questions.items, coaching.turns, history.turns],
  );
  const tip = tipShown(coaching.streamingTip, coaching.turns, history.turns);
  const generating = generatingNewTip(coaching.pendingAnchorSeqs.size, coaching.streamingTip);

  // --- unread count while minimized ---
  // Whatever the expanded panel has shown is seen; the count is what is not, so it cannot go stale.
  const [seen, setSeen] = useState<ReadonlySet<string>>(() => new Set());
  useEffect(() => {
    if (!windowControl.minimized) setSeen(new Set(coaching.turns.map((turn) => turn.id)));
  }, [coaching.turns, windowControl.minimized]);
  const unread = windowControl.minimized ? unreadCount(coaching.turns, seen) : 0;
  const toggle = windowControl.toggle;

  // --- what screen readers hear: finished tips and answers, once each ---
  const announcements = useMemo(() => {
    const items = [...coaching.turns]
      .reverse()
      .map((turn) => ({
        id: turn.id,
        text: turn.source === 'ask' ? tDock('newAnswer', { hint: turn.hint }) : tDock('newTip', { hint: turn.hint }),
      }));
    const ids = new Set(items.map((item) => item.id));
    for (const q of questions.items) {
      // An answer is read out once, whether the response or the stream brought it first: both go by its ask id.
      const id = q.askId === undefined ? q.id : `ask-${q.askId}`;
      if (q.hint && !ids.has(id)) items.push({ id, text: tDock('newAnswer', { hint: q.hint }) });
    }
    return items;
  }, [coaching.turns, questions.items, tDock]);

  const connection = coachingConnection({ signedIn: auth.loading || auth.isLoggedIn, ended: end.ended, streams: [coaching] });
  const connectionText = useConnectionText();
  const statusLabel =
    connection.kind === 'ended' ? t('sessionEnded') : connection.kind === 'live' ? t('live') : connectionText(connection);
  const statusClass =
    connection.kind === 'live'
      ? classes.statusLive
      : connection.kind === 'connecting' || connection.kind === 'reconnecting'
        ? classes.statusWaiting
        : classes.statusEnded;
  const title = context.data?.meetingTitle ?? null;
  const connecting = auth.loading || (ready && history.isLoading);
  const tipOnScreen = Boolean(tip?.hint);
  const showIdle = feedShowsIdle(coaching.streamingTip, tipOnScreen, questions.items.length);

  const openInApp = () => {
    invoke('open_live_session_window', { calendarEventId }).catch((error: unknown) =>
      console.warn('[widget] could not open the live session:', error),
    );
  };
  const close = () => {
    currentWindow()
      .close()
      .catch((error: unknown) => console.warn('[widget] could not close:', error));
  };

  // Stable, so the memoised quick questions (four tooltips) sit out the renders of a streaming tip.
  const ask = questions.ask;
  const askQuick = useCallback((question: string) => void ask(question), [ask]);

  const rootClass = `${classes.root} ${windowControl.minimized ? classes.pillRoot : ''}`;
  const style = paletteStyle(palette);

  return (
    <main
      className={rootClass}
      style={style}
      aria-label={t('regionLabel')}
      data-widget-mode={display.drawn}
      data-widget-minimized={windowControl.minimized || undefined}
      data-widget-connection={connection.kind}
    >
      {windowControl.minimized ? (
        <Pill
          windowControl={windowControl}
          unread={unread}
          connection={connection.kind}
          statusLabel={statusLabel}
          tip={tip}
          onToggle={toggle}
        />
      ) : (
        <>
          <header
            className={classes.bar}
            onPointerDown={(event) => {
              if (event.button === 0 && !onControl(event)) windowControl.startMove();
            }}
          >
            <div className={classes.barLeft}>
              <CoachAvatar connection={connection.kind} tooltip={statusLabel} />
              {/* The state in words, always: the dot's colour alone does not tell a lost connection from a live one. */}
              <span className={`${classes.status} ${statusClass}`} data-widget-status>
                {statusLabel}
              </span>
              {/* While coaching is not live the state needs the room more than the title does. */}
              {title && connection.kind === 'live' ? <span className={classes.title}>{title}</span> : null}
            </div>
            <div className={classes.barMiddle}>
              <button type="button" className={classes.barButton} onClick={toggle}>
                {t('hide')}
                <IconChevronDown size={14} aria-hidden />
              </button>
            </div>
            <div className={classes.barRight}>
              <DeferredTooltip label={t('openInApp')} withArrow>
                <button type="button" className={`${classes.barButton} ${classes.iconButton}`} aria-label={t('openInApp')} onClick={openInApp}>
                  <IconExternalLink size={16} aria-hidden />
                </button>
              </DeferredTooltip>
              <DeferredTooltip label={display.mode === 'glass' ? t('switchToNormal') : t('switchToGlass')} withArrow>
                <button
                  type="button"
                  className={`${classes.barButton} ${classes.iconButton}`}
                  aria-label={display.mode === 'glass' ? t('switchToNormal') : t('switchToGlass')}
                  onClick={display.toggle}
                >
                  {display.mode === 'glass' ? <IconSquare size={16} aria-hidden /> : <IconLayersSubtract size={16} aria-hidden />}
                </button>
              </DeferredTooltip>
              <DeferredTooltip label={t('close')} withArrow>
                <button type="button" className={`${classes.barButton} ${classes.iconButton}`} aria-label={t('close')} onClick={close}>
                  <IconX size={16} aria-hidden />
                </button>
              </DeferredTooltip>
            </div>
          </header>
          {windowControl.bodyShown ? (
            <div className={classes.panel} ref={windowControl.panelRef}>
              {offer ? (
                <SwitchOffer
                  title={offered.data?.meetingTitle ?? null}
                  onSwitch={() => follow(offer)}
                  onDismiss={() => setOffer(null)}
                />
              ) : null}
              {tip && tipOnScreen ? (
                <article className={classes.tipCard} aria-label={t('orinTip')} data-widget-tip>
                  <div className={classes.tipHead}>
                    <span className={classes.tipLabel}>{t('orinTip')}</span>
                    {generating ? (
                      <span className={classes.secondary} style={{ display: 'inline-flex', gap: 4, alignItems: 'center' }}>
                        <Loader size={10} color="teal" />
                        {t('generatingNewTip')}
                      </span>
                    ) : (
                      // Secondary, not muted: the card's tint takes muted text under 4.5:1 in the normal light look.
                      <span className={classes.secondary}>{tipTime(tip.createdAt, locale)}</span>
                    )}
                  </div>
                  <TipText tip={tip} />
                </article>
              ) : null}
              {coaching.buyers.length > 0 ? <WidgetBuyers buyers={coaching.buyers} /> : null}
              <QuickActions disabled={!ready || questions.sending} onAsk={askQuick} />
              <WidgetFeed
                connecting={connecting}
                ended={end.ended}
                showIdle={showIdle}
                questions={asked}
                viewportRef={windowControl.feedViewportRef}
                contentRef={windowControl.feedContentRef}
              />
              {ready ? <WidgetQuestionBox sending={questions.sending} onSend={(q) => void questions.ask(q)} value={draft} onChange={setDraft} /> : null}
            </div>
          ) : null}
          {HANDLES.map((direction) => (
            <div
              key={direction}
              className={classes.handle}
              data-direction={direction}
              aria-hidden
              onPointerDown={(event) => windowControl.startResize(direction, event)}
            />
          ))}
        </>
      )}
      <LiveAnnouncer items={announcements} busy={Boolean(coaching.streamingTip)} />
      <ConnectionAnnouncer connection={connection} />
    </main>
  );
}

/** Another meeting started while this call runs: the seller may move the widget to it, or stay. */
function SwitchOffer({ title, onSwitch, onDismiss }: { title: string | null; onSwitch: () => void; onDismiss: () => void }) {
  const t = useTranslations('widget');
  return (
    <div className={classes.offer} role="group" aria-label={t('otherMeetingStarted')} data-widget-switch-offer>
      <button type="button" className={classes.chip} onClick={onSwitch}>
        {title ? t('switchToMeeting', { meeting: title }) : t('switchToStartedMeeting')}
      </button>
      <DeferredTooltip label={t('stayOnThisCall')} withArrow>
        <button type="button" className={`${classes.barButton} ${classes.iconButton}`} aria-label={t('stayOnThisCall')} onClick={onDismiss}>
          <IconX size={14} aria-hidden />
        </button>
      </DeferredTooltip>
    </div>
  );
}

const QuickActions = memo(function QuickActions({ disabled, onAsk }: { disabled: boolean; onAsk: (question: string) => void }) {
  const t = useTranslations('widget.quickActions');
  const tWidget = useTranslations('widget');
  return (
    <div className={classes.chips} role="group" aria-label={tWidget('quickActionsLabel')}>
      {QUICK_ACTIONS.map((key, index) => (
        <span key={key} style={{ display: 'inline-flex', alignItems: 'center', gap: 4 }}>
          {index > 0 ? (
            <span className={classes.separator} aria-hidden>
              ·
            </span>
          ) : null}
          <DeferredTooltip label={t(`${key}.question`)} withArrow openDelay={400}>
            <button type="button" className={classes.chip} disabled={disabled} onClick={() => onAsk(t(`${key}.question`))}>
              {t(`${key}.label`)}
            </button>
          </DeferredTooltip>
        </span>
      ))}
    </div>
  );
});

/** The tip card's text; a tip being written draws this alone again with each delta, not the page. */
function TipText({ tip }: { tip: ShownTip }) {
  return <div className={classes.tipText}>{useTipText(tip)}</div>;
}

function Pill({
  windowControl,
  unread,
  connection,
  statusLabel,
  tip,
  onToggle,
}: {
  windowControl: WidgetWindow;
  unread: number;
  connection: CoachingConnection['kind'];
  statusLabel: string;
  /** The newest tip: its first words show in place of "Ask" while the pointer or the keyboard is on the pill. */
  tip: ShownTip | null;
  onToggle: () => void;
}) {
  const t = useTranslations('widget');
  const hint = useTipText(tip);
  const peek = hint ? peekText(hint) : null;
  const press = useRef<{ x: number; y: number } | null>(null);
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const peeking = Boolean(peek) && (hovered || focused);
  const peekId = useId();
  return (
    <header
      className={`${classes.bar} ${classes.pill}`}
      onPointerDown={(event) => {
        if (event.button !== 0 || onControl(event)) return;
        press.current = { x: event.clientX, y: event.clientY };
      }}
      onPointerMove={(event) => {
        const start = press.current;
        if (!start || (event.buttons & 1) === 0) {
          press.current = null;
          return;
        }
        if (Math.abs(event.clientX - start.x) > PILL_DRAG_THRESHOLD || Math.abs(event.clientY - start.y) > PILL_DRAG_THRESHOLD) {
          press.current = null;
          windowControl.startMove();
        }
      }}
      onPointerUp={() => {
        press.current = null;
      }}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
    >
      <CoachAvatar connection={connection} tooltip={statusLabel} />
      {/* Beside the button, not in it: the button's name stays what it shows. Screen readers get the words as the
          button's description. */}
      {peeking ? (
        <span className={classes.peek} aria-hidden data-widget-peek>
          {peek}
        </span>
      ) : null}
      <span className={classes.pillAsk}>
      <button
        type="button"
        className={classes.barButton}
        onClick={onToggle}
        onFocus={() => setFocused(true)}
        onBlur={() => setFocused(false)}
        aria-label={unread > 0 ? t('askWithUnread', { count: unread }) : t('ask')}
        aria-describedby={peek ? peekId : undefined}
        data-widget-peeking={peeking || undefined}
      >
        {t('ask')}
      </button>
      {/* Outside the button: its name must contain what it shows, and the count is already in the name. */}
      {unread > 0 ? (
        <span className={classes.badge} aria-hidden data-widget-unread onClick={onToggle}>
          {unread}
        </span>
      ) : null}
      </span>
      {peek ? <VisuallyHidden id={peekId}>{t('newestTip', { tip: peek })}</VisuallyHidden> : null}
    </header>
  );
}
