import { Center, Loader, Stack, VisuallyHidden } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { lazy, Suspense, useCallback, useEffect, useMemo, useReducer, useState } from 'react';
import { useLocation, useNavigate, useParams, useSearchParams } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { loadScreenMessages } from '../../i18n';
import { track } from '../../analytics';
import {
  activeSessionOptions,
  type ActiveSessionResponse,
  type SessionContext,
  sessionContextOptions,
} from '../../api';
import { useAuth } from '../../auth';
import { useActiveSessionStore } from '../../components';
import { useAuthStore } from '../../session';
import type { SharingContext } from '../../summary';
import { type CoachingTurn, questionThread, useAskWithPlaceholder, useCoachingHistory } from '../../coaching';
import { joinTurns } from '../logic/coaching-history';
import { useLiveCoaching } from '../use-live-coaching';
import { useLiveTranscript } from '../use-live-transcript';
import { ConnectionNotice } from './connection-notice';
import { ContextChip } from './context-panel';
import { ElapsedClock } from './elapsed-clock';
import { LiveTab } from './live-tab';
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
import { callOrigin, heardOrigin, latestLinePosition, lineStarts } from './logic/call-clock';
import { TopBar } from './top-bar';
import { coachingConnection, transcriptAvailability, type CoachingConnection } from '../logic/connection-health';
import { useAnnouncement } from './use-announcement';
import { useLiveTab } from './use-live-tab';

// The post-call and summary tabs load the first time one is shown, with their words: a live call never needs their
// code, nor the session review's.
const PostCallTab = lazy(() =>
  Promise.all([import('../../post-call'), loadScreenMessages('postCall')]).then(([m]) => ({ default: m.PostCallTab })),
);
const SummaryTab = lazy(() =>
  Promise.all([import('./summary-tab'), loadScreenMessages('summary')]).then(([m]) => ({ default: m.SummaryTab })),
);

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

  // The header's clock runs on the call's own time: the transcript may have heard more of the call than the wall
  // clock says has passed since the start.
  const [heardOriginMs, setHeardOriginMs] = useState<number | null>(null);
  const latestLineMs = useMemo(() => latestLinePosition(transcript.chunks), [transcript.chunks]);
  useEffect(() => {
    setHeardOriginMs((earlier) => heardOrigin(earlier, latestLineMs, Date.now()));
  }, [latestLineMs]);
  const lineStart = useMemo(() => lineStarts(transcript.chunks), [transcript.chunks]);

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
  // The post-call transcript places every line on the recording's clock; a line without a start sits at its start.
  // Made only for that tab: during a call it would copy every line again for each new one.
  const postCall = tab === 'postCall';
  const timedChunks = useMemo(
    () => (postCall ? transcript.chunks.map((chunk) => ({ ...chunk, startMs: chunk.startMs ?? 0 })) : []),
    [postCall, transcript.chunks],
  );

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
  // --- the live tab's state, kept while another tab is shown ---
  const live = useLiveTab(coaching, history.turns, ask.ask, { lineStart, originMs });
  const { retry } = ask;
  const onRetry = useCallback((turn: CoachingTurn) => void retry(turn), [retry]);
  const answers = useMemo(() => joinTurns(coaching.turns, history.turns, 'answers'), [coaching.turns, history.turns]);
  const thread = useMemo(() => questionThread(ask.localTurns, answers), [ask.localTurns, answers]);
  const announcement = useAnnouncement(live.tips, thread);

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
          open={live.contextOpen}
          onToggle={live.toggleContext}
          callType={meeting.callType}
          methodology={meeting.methodology}
        />
      ) : null,
    [tab, live.contextOpen, live.toggleContext, meeting.callType, meeting.methodology],
  );
  const connectionKey = JSON.stringify(connection);
  const steadyConnection = useMemo(() => JSON.parse(connectionKey) as CoachingConnection, [connectionKey]);

  let body;
  if (tab === 'summary') {
    body = (
      <Suspense fallback={null}>
        <SummaryTab calendarEventId={calendarEventId} organizationId={organizationId} sharing={sharing} />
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
      <LiveTab
        tab={live}
        meeting={meeting}
        buyers={coaching.buyers}
        chunks={transcript.chunks}
        transcriptStatus={transcript.status}
        pendingAnchors={coaching.pendingAnchorSeqs}
        live={derived.live && meeting.endedAtMs === null}
        thread={thread}
        sending={ask.sending}
        onRetry={onRetry}
      />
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
