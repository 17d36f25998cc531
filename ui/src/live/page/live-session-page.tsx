import { Alert, Box, Center, Loader, Stack, VisuallyHidden } from '@mantine/core';
import { useElementSize } from '@mantine/hooks';
import { IconAlertTriangle } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { lazy, Suspense, useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'react';
import { useLocation, useNavigate, useParams, useSearchParams } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { track } from '../../analytics';
import {
  activeSessionOptions,
  type ActiveSessionResponse,
  type SessionContext,
  sessionContextOptions,
} from '../../api';
import { useAuth } from '../../auth';
import { onEverySecond, useActiveSessionStore } from '../../components';
import { NO_SUMMARY, PENDING_SUMMARY, useSessionReview, type SessionReview, type Summary } from '../../review';
import { useAuthStore } from '../../session';
import type { SharingContext } from '../../summary';
import { PENDING_ANSWER, questionThread } from '../ask/logic/ask-turns';
import { mergeTurns } from '../logic/coaching-history';
import { PostCallAsk } from '../ask/post-call-ask';
import { useAskWithPlaceholder } from '../ask/use-ask-with-placeholder';
import { coachingTurnId } from '../logic/coaching-state';
import { SESSION_EXPIRED, type StreamStatus } from '../logic/types';
import { useCoachingHistory } from '../use-coaching-history';
import { useLiveCoaching } from '../use-live-coaching';
import { useLiveTranscript } from '../use-live-transcript';
import { ContextChip, ContextPanel } from './context-panel';
import { Dock } from './dock';
import classes from './live-page.module.css';
import {
  applyActivePoll,
  applySessionContext,
  applySessionEnded,
  deriveMeeting,
  effectiveTab,
  initialMeetingState,
  readRouteState,
  statusLabel,
  tabUrlValue,
  type MeetingState,
  type Tab,
} from './logic/session-state';
import {
  dockTip,
  FOLLOW_LATEST,
  focusTip,
  liveTips,
  nextTip,
  previousTip,
  tipPosition,
  tipsByAnchor,
  type AnchoredTip,
  type TipCursor,
} from './logic/tips';
import { callOrigin, clockPosition, clockTime, heardOrigin, latestLinePosition, lineTime, tipPositionMs } from './logic/call-clock';
import { TopBar } from './top-bar';
import { coachingConnection, transcriptAvailability, type CoachingConnection } from '../logic/connection-health';
import { type JumpRequest, TranscriptList } from './transcript-list';

// The post-call and summary tabs load the first time one is shown: a live call never needs their code.
const PostCallTab = lazy(() => import('../../post-call').then((m) => ({ default: m.PostCallTab })));
const SummaryView = lazy(() => import('../../summary').then((m) => ({ default: m.SummaryView })));

type MeetingAction =
  | { type: 'context'; context: SessionContext; nowMs: number }
  | { type: 'ended'; nowMs: number }
  | { type: 'poll'; calendarEventId: string; response: ActiveSessionResponse; nowMs: number; answeredAtMs: number };

function meetingReducer(state: MeetingState, action: MeetingAction): MeetingState {
  switch (action.type) {
    case 'context':
      return applySessionContext(state, action.context, action.nowMs);
    case 'ended':
      return applySessionEnded(state, action.nowMs);
    case 'poll':
      return applyActivePoll(state, action.calendarEventId, action.response, action.nowMs, action.answeredAtMs);
    default:
      return state;
  }
}

/**
 * The call's running time, ticking every second until the call is over. The clock keeps its own state so that a tick
 * redraws this text only, not the page with its transcript and tips. It ticks on the whole seconds the live dots
 * step on, so that one frame a second draws them all.
 */
function ElapsedClock({ originMs, endedAtMs }: { originMs: number | null; endedAtMs: number | null }) {
  const running = endedAtMs === null;
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return undefined;
    setNow(Date.now());
    return onEverySecond(() => setNow(Date.now()));
  }, [running]);
  return <>{clockTime(clockPosition(originMs, endedAtMs, now))}</>;
}

/** The worst a stream can say to the user: nothing, "reconnecting", or a lapsed sign-in. */
function ConnectionNotice({ streams }: { streams: { status: StreamStatus; lastError: string | null }[] }) {
  const t = useTranslations('liveSession.connection');
  if (streams.some((s) => s.lastError === SESSION_EXPIRED)) {
    return (
      <Alert color="red" variant="light" icon={<IconAlertTriangle size={16} />} py={6} radius={0}>
        {t('sessionExpired')}
      </Alert>
    );
  }
  if (streams.some((s) => s.lastError && s.status !== 'open')) {
    return (
      <Alert color="yellow" variant="light" icon={<IconAlertTriangle size={16} />} py={6} radius={0} role="status">
        {t('reconnecting')}
      </Alert>
    );
  }
  return null;
}

/** The summary the summary tab shows: pending while the first read runs, none when there is no review. */
function summaryOf(review: { data?: SessionReview; isPending: boolean }): Summary {
  if (review.data) return review.data.summary;
  return review.isPending ? PENDING_SUMMARY : NO_SUMMARY;
}

/**
 * Says a finished tip or answer out loud for screen-reader users, once, as it arrives: not the history, and not
 * each piece of a tip being written.
 */
function useAnnouncement(tips: AnchoredTip[], answers: { id: string; hint: string }[]): string {
  const t = useTranslations('liveSession.dock');
  const lastTip = tips.at(-1);
  const lastAnswer = answers.filter((a) => a.hint !== PENDING_ANSWER).at(-1);
  const seen = useRef({ tip: lastTip?.id, answer: lastAnswer?.id });
  const [text, setText] = useState('');
  useEffect(() => {
    if (lastTip && lastTip.id !== seen.current.tip) {
      seen.current.tip = lastTip.id;
      setText(t('newTip', { hint: lastTip.hint }));
    }
  }, [lastTip, t]);
  useEffect(() => {
    if (lastAnswer && lastAnswer.id !== seen.current.answer) {
      seen.current.answer = lastAnswer.id;
      setText(t('newAnswer', { hint: lastAnswer.hint }));
    }
  }, [lastAnswer, t]);
  return text;
}

function RunningPage({ calendarEventId, organizationId }: { calendarEventId: string; organizationId: string | null }) {
  const t = useTranslations('liveSession');
  const navigate = useNavigate();
  const location = useLocation();
  const [searchParams, setSearchParams] = useSearchParams();

  const [meeting, dispatch] = useReducer(meetingReducer, location.state, (state: unknown) =>
    initialMeetingState(readRouteState(state), Date.now()),
  );

  useEffect(() => {
    track('desktop_live_session_started', { calendarEventId });
  }, [calendarEventId]);

  // --- every source of the meeting's state ---
  const history = useCoachingHistory(calendarEventId);
  const onSessionEnded = useCallback(() => dispatch({ type: 'ended', nowMs: Date.now() }), []);
  const coaching = useLiveCoaching(calendarEventId, { onReconnect: history.refetch, onSessionEnded });
  const transcript = useLiveTranscript(calendarEventId);
  // The post-call transcript places every line on the recording's clock; a line without a start sits at its start.
  const timedChunks = useMemo(
    () => transcript.chunks.map((chunk) => ({ ...chunk, startMs: chunk.startMs ?? 0 })),
    [transcript.chunks],
  );

  // The header's clock runs on the call's own time: the transcript may have heard more of the call than the wall
  // clock says has passed since the start.
  const [heardOriginMs, setHeardOriginMs] = useState<number | null>(null);
  const latestLineMs = useMemo(() => latestLinePosition(transcript.chunks), [transcript.chunks]);
  useEffect(() => {
    setHeardOriginMs((earlier) => heardOrigin(earlier, latestLineMs, Date.now()));
  }, [latestLineMs]);
  const lineStartBySeq = useMemo(
    () => new Map(transcript.chunks.map((chunk) => [chunk.chunkSeq, chunk.startMs] as const)),
    [transcript.chunks],
  );

  const context = useQuery({ ...sessionContextOptions(calendarEventId, organizationId), enabled: organizationId !== null });
  useEffect(() => {
    if (context.data) dispatch({ type: 'context', context: context.data, nowMs: Date.now() });
  }, [context.data]);

  const active = useQuery({ ...activeSessionOptions(organizationId), enabled: organizationId !== null });
  useEffect(() => {
    if (active.status === 'success' && active.data) {
      dispatch({ type: 'poll', calendarEventId, response: active.data, nowMs: Date.now(), answeredAtMs: active.dataUpdatedAt });
    }
    // One step per poll result, also when the answer is the same as the last one.
  }, [active.dataUpdatedAt, active.status, active.data, calendarEventId]);

  const derived = deriveMeeting(meeting, context.isSuccess || context.isError);
  const originMs = callOrigin(meeting.startedAt, heardOriginMs);
  const { isLoggedIn } = useAuth();
  const connection = coachingConnection({ signedIn: isLoggedIn, ended: derived.sessionOver, streams: [coaching, transcript] });
  const sessionTitle = useActiveSessionStore((s) => s.sessionTitle);
  const title = meeting.meetingTitle ?? sessionTitle ?? t('defaultSessionTitle');

  // --- tabs ---
  const tab = effectiveTab(searchParams.get('tab'), derived.sessionOver);
  const chooseTab = useCallback(
    (next: Tab) =>
      setSearchParams(
        (params) => {
          const out = new URLSearchParams(params);
          out.set('tab', tabUrlValue(next));
          return out;
        },
        { replace: true, state: location.state },
      ),
    [setSearchParams, location.state],
  );
  const goBack = useCallback(() => navigate('/sessions'), [navigate]);

  // --- the live tab's state, kept while another tab is shown ---
  const [contextOpen, setContextOpen] = useState(false);
  const [anchor, setAnchor] = useState<number | null>(null);
  const [cursor, setCursor] = useState<TipCursor>(FOLLOW_LATEST);
  const [jump, setJump] = useState<JumpRequest | null>(null);
  const [threadOpen, setThreadOpen] = useState(false);
  const [draft, setDraft] = useState('');
  const boxRef = useRef<HTMLTextAreaElement>(null);
  const { ref: dockRef, height: dockHeight } = useElementSize();

  const tips = useMemo(() => liveTips(coaching.turns, history.turns), [coaching.turns, history.turns]);
  const byAnchor = useMemo(() => tipsByAnchor(tips), [tips]);
  const position = tipPosition(cursor, tips.length);
  const streaming = coaching.streamingTip;
  const streamingTurnId = streaming
    ? coachingTurnId({ source: 'auto', generationId: streaming.generationId, transcriptAnchorSeq: streaming.transcriptAnchorSeq })
    : null;
  const shownTip = dockTip(cursor, tips, streaming && streamingTurnId ? { tip: streaming, turnId: streamingTurnId } : null);
  // The highlighted card follows the dock: the tip being written becomes that tip's card once finished.
  const shownTipId = shownTip === streaming ? streamingTurnId : shownTip?.id ?? null;
  const shownTipTime = shownTip ? lineTime(tipPositionMs(shownTip, lineStartBySeq, originMs)) : '';

  // --- the session review for the summary tab (the post-call tab reads the same cached query) ---
  const review = useSessionReview(calendarEventId, organizationId, { enabled: tab === 'summary' });
  const sharing = useMemo<SharingContext>(
    () => ({
      calendarEventId,
      organizationId,
    }),
    [calendarEventId, organizationId],
  );

  const ask = useAskWithPlaceholder({
    calendarEventId,
    organizationId,
    noAnswerText: t('coaching.panel.noResponse'),
  });
  const allTurns = useMemo(() => mergeTurns(coaching.turns, history.turns), [coaching.turns, history.turns]);
  const thread = useMemo(() => questionThread(ask.localTurns, allTurns), [ask.localTurns, allTurns]);
  const announcement = useAnnouncement(tips, thread);

  const onFocusTip = useCallback((id: string) => setCursor((c) => focusTip(c, tips, id)), [tips]);
  const onAskAbout = useCallback(
    (tip: AnchoredTip) => {
      setCursor((c) => focusTip(c, tips, tip.id));
      setDraft(t('dock.askAboutPrefill', { hint: tip.hint }).slice(0, 2000));
      boxRef.current?.focus();
    },
    [t, tips],
  );
  const send = (text: string) => {
    const question = text.trim();
    if (!question) return;
    setDraft('');
    setThreadOpen(true);
    void ask.ask(question);
  };

  // The top bar is memoised and these keep their identity between renders, so that the page's renders for each
  // piece of a streaming tip leave the bar (its tabs measure themselves) alone.
  const elapsed = useMemo(
    () => <ElapsedClock originMs={originMs} endedAtMs={meeting.endedAtMs} />,
    [originMs, meeting.endedAtMs],
  );
  const contextChip = useMemo(
    () =>
      tab === 'live' ? (
        <ContextChip
          open={contextOpen}
          onToggle={() => setContextOpen((open) => !open)}
          callType={meeting.callType}
          methodology={meeting.methodology}
        />
      ) : null,
    [tab, contextOpen, meeting.callType, meeting.methodology],
  );
  const connectionKey = JSON.stringify(connection);
  const steadyConnection = useMemo(() => JSON.parse(connectionKey) as CoachingConnection, [connectionKey]);

  let body;
  if (tab === 'summary') {
    body = (
      <Suspense fallback={null}>
        <SummaryView summary={summaryOf(review)} sharing={sharing} />
      </Suspense>
    );
  } else if (tab === 'postCall') {
    body = (
      <Suspense fallback={null}>
        <PostCallTab
          calendarEventId={calendarEventId}
          organizationId={organizationId}
          meetingTitle={meeting.meetingTitle ?? sessionTitle}
          chunks={timedChunks}
          chunksState={transcriptAvailability(transcript)}
          onRetryChunks={transcript.retry}
          repSpeakerId={meeting.repSpeakerId}
          askPanel={<PostCallAsk calendarEventId={calendarEventId} organizationId={organizationId} />}
        />
      </Suspense>
    );
  } else if (!derived.decided) {
    body = (
      <Center flex={1}>
        <Loader size="sm" />
      </Center>
    );
  } else {
    body = (
      <Box className={classes.liveTab}>
        {contextOpen ? (
          <ContextPanel
            callType={meeting.callType}
            methodology={meeting.methodology}
            buyers={coaching.buyers}
            onHide={() => setContextOpen(false)}
          />
        ) : null}
        <Box
          px="md"
          py={6}
          style={{ display: 'flex', alignItems: 'center', gap: 8, borderBottom: '1px solid var(--mantine-color-default-border)' }}
        >
          <Box component="span" aria-hidden w={6} h={6} bg="primary.5" style={{ borderRadius: '50%' }} />
          <Box component="span" fz="xs" fw={600} tt="uppercase" c="dimmed" style={{ letterSpacing: 0.6 }}>
            {t('transcript.railLabel')}
          </Box>
          <Box
            component="span"
            ml="auto"
            fz="xs"
            ff="monospace"
            c="dimmed"
            aria-label={t('transcript.tipCount', { count: tips.length })}
          >
            {String(tips.length).padStart(2, '0')}
          </Box>
        </Box>
        <TranscriptList
          chunks={transcript.chunks}
          status={transcript.status}
          tipsByAnchor={byAnchor}
          pendingAnchors={coaching.pendingAnchorSeqs}
          highlightedTipId={shownTipId}
          repSpeakerId={meeting.repSpeakerId}
          live={derived.live && meeting.endedAtMs === null}
          dockHeight={dockHeight}
          anchor={anchor}
          onAnchorChange={setAnchor}
          jump={jump}
          onFocusTip={onFocusTip}
          onAskAbout={onAskAbout}
        />
        <Dock
          ref={dockRef}
          tip={shownTip}
          tipTime={shownTipTime}
          position={position}
          onPrevious={() => setCursor((c) => previousTip(c, tips.length))}
          onNext={() => setCursor((c) => nextTip(c, tips.length))}
          onJump={(chunkSeq) => setJump({ chunkSeq, nonce: Date.now() })}
          thread={thread}
          threadOpen={threadOpen}
          onToggleThread={() => setThreadOpen((open) => !open)}
          draft={draft}
          onDraftChange={setDraft}
          onSend={send}
          sending={ask.sending}
          onRetry={(turn) => void ask.retry(turn)}
          boxRef={boxRef}
        />
      </Box>
    );
  }

  return (
    <Stack h="100%" gap={0} data-live-session-page>
      <TopBar
        title={title}
        tab={tab}
        showLiveTab={derived.decided && !derived.sessionOver}
        onTab={chooseTab}
        onBack={goBack}
        status={statusLabel(meeting)}
        botStatus={meeting.botStatus}
        connection={steadyConnection}
        elapsed={elapsed}
        contextChip={contextChip}
      />
      {tab === 'live' ? <ConnectionNotice streams={[transcript, coaching]} /> : null}
      {body}
      <VisuallyHidden role="status" aria-live="polite">
        {announcement}
      </VisuallyHidden>
    </Stack>
  );
}

/**
 * `LiveSessionPage`: one meeting at "/live/:calendarEventId", its live transcript and coaching while the call
 * runs and its post-call tabs afterwards. The route starts it afresh for another meeting.
 */
export function LiveSessionPage() {
  const { calendarEventId } = useParams();
  const { isLoggedIn } = useAuth();
  const organizationId = useAuthStore((s) => s.orgId);
  if (!calendarEventId || !isLoggedIn) {
    return (
      <Center h="100%">
        <Loader size="sm" />
      </Center>
    );
  }
  return <RunningPage calendarEventId={calendarEventId} organizationId={organizationId} />;
}
