import { Box } from '@mantine/core';
import { memo, Suspense } from 'react';
import { useTranslations } from 'use-intl';
import type { CoachingTurn } from '../../coaching';
import { preloadedPart } from '../../components';
import type { Buyer, StreamStatus, TranscriptChunk } from '../logic/types';
import { Dock } from './dock';
import classes from './live-page.module.css';
import type { MeetingState } from './logic/session-state';
import { TranscriptList } from './transcript-list';
import type { LiveTabState } from './use-live-tab';

// The context panel is closed when the page opens: its code loads once the tab is drawn, and is drawn at once when the
// top bar's chip opens it (only a chip pressed before then waits for the code).
const contextPart = preloadedPart(() => import('./context-details').then((m) => m.ContextPanel));

/** The transcript rail's heading: its name and the number of tips placed in it. */
const RailHeader = memo(function RailHeader({ tipCount }: { tipCount: number }) {
  const t = useTranslations('liveSession');
  return (
    <Box
      px="md"
      py={6}
      style={{ display: 'flex', alignItems: 'center', gap: 8, borderBottom: '1px solid var(--mantine-color-default-border)' }}
    >
      <Box component="span" aria-hidden w={6} h={6} bg="primary.5" style={{ borderRadius: '50%' }} />
      <Box component="span" fz="xs" fw={600} tt="uppercase" c="dimmed" style={{ letterSpacing: 0.6 }}>
        {t('transcript.railLabel')}
      </Box>
      <Box component="span" ml="auto" fz="xs" ff="monospace" c="dimmed" aria-label={t('transcript.tipCount', { count: tipCount })}>
        {String(tipCount).padStart(2, '0')}
      </Box>
    </Box>
  );
});

export interface LiveTabProps {
  tab: LiveTabState;
  meeting: Pick<MeetingState, 'callType' | 'methodology' | 'repSpeakerId'>;
  buyers: Buyer[];
  chunks: TranscriptChunk[];
  transcriptStatus: StreamStatus;
  pendingAnchors: ReadonlySet<number>;
  /** The call is running: the transcript follows its newest line. */
  live: boolean;
  thread: CoachingTurn[];
  sending: boolean;
  onRetry: (turn: CoachingTurn) => void;
}

/** The running call: the context panel when open, the transcript with its tips, and the dock below. */
export function LiveTab({ tab, meeting, buyers, chunks, transcriptStatus, pendingAnchors, live, thread, sending, onRetry }: LiveTabProps) {
  const ContextPanel = contextPart.use(tab.contextOpen);
  return (
    <Box className={classes.liveTab}>
      {tab.contextOpen ? (
        <Suspense fallback={null}>
          <ContextPanel callType={meeting.callType} methodology={meeting.methodology} buyers={buyers} onHide={tab.hideContext} />
        </Suspense>
      ) : null}
      <RailHeader tipCount={tab.tips.length} />
      <TranscriptList
        chunks={chunks}
        status={transcriptStatus}
        tipsByAnchor={tab.byAnchor}
        pendingAnchors={pendingAnchors}
        highlightedTipId={tab.shownTipId}
        repSpeakerId={meeting.repSpeakerId}
        live={live}
        dockHeight={tab.dockHeight}
        anchor={tab.anchor}
        onAnchorChange={tab.setAnchor}
        jump={tab.jump}
        onFocusTip={tab.onFocusTip}
        onAskAbout={tab.onAskAbout}
      />
      <Dock
        ref={tab.dockRef}
        tip={tab.shownTip}
        tipTime={tab.shownTipTime}
        position={tab.position}
        onPrevious={tab.previous}
        onNext={tab.next}
        onJump={tab.jumpTo}
        thread={thread}
        threadOpen={tab.threadOpen}
        onToggleThread={tab.toggleThread}
        draft={tab.draft}
        onDraftChange={tab.setDraft}
        onSend={tab.send}
        sending={sending}
        onRetry={onRetry}
        boxRef={tab.boxRef}
      />
    </Box>
  );
}
