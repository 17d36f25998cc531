import { useElementSize } from '@mantine/hooks';
import { useCallback, useMemo, useRef, useState } from 'react';
import { useTranslations } from 'use-intl';
import { joinTurns } from '../logic/coaching-history';
import { coachingTurnId } from '../logic/coaching-state';
import type { CoachingTurn } from '../../coaching';
import type { AnchoredTip } from '../logic/types';
import type { LiveCoaching } from '../use-live-coaching';
import { lineTime, tipPositionMs, type LineStarts } from './logic/call-clock';
import { dockTip, FOLLOW_LATEST, focusTip, nextTip, previousTip, tipPosition, tipsByAnchor, type TipCursor } from './logic/tips';
import type { JumpRequest } from './transcript-list';

/**
 * The live tab's state: the context panel, the transcript's anchor and jumps, the dock's tip navigator, its thread
 * and its draft. The page holds it, so that it is kept while another tab is shown.
 */
export function useLiveTab(
  coaching: LiveCoaching,
  historyTurns: readonly CoachingTurn[],
  ask: (question: string) => Promise<unknown>,
  clock: { lineStart: LineStarts; originMs: number | null },
) {
  const t = useTranslations('liveSession');
  const [contextOpen, setContextOpen] = useState(false);
  const [anchor, setAnchor] = useState<number | null>(null);
  const [cursor, setCursor] = useState<TipCursor>(FOLLOW_LATEST);
  const [jump, setJump] = useState<JumpRequest | null>(null);
  const [threadOpen, setThreadOpen] = useState(false);
  const [draft, setDraft] = useState('');
  const boxRef = useRef<HTMLTextAreaElement>(null);
  // Stable, for the memoised top bar's context chip.
  const toggleContext = useCallback(() => setContextOpen((open) => !open), []);
  const { ref: dockRef, height: dockHeight } = useElementSize();

  const tips = useMemo(() => joinTurns(coaching.turns, historyTurns, 'placed-tips'), [coaching.turns, historyTurns]);
  const byAnchor = useMemo(() => tipsByAnchor(tips), [tips]);
  const position = useMemo(() => tipPosition(cursor, tips.length), [cursor, tips.length]);
  const streaming = coaching.streamingTip;
  const streamingTurnId = streaming
    ? coachingTurnId({ source: 'auto', generationId: streaming.generationId, transcriptAnchorSeq: streaming.transcriptAnchorSeq })
    : null;
  const shownTip = dockTip(cursor, tips, streaming && streamingTurnId ? { tip: streaming, turnId: streamingTurnId } : null);
  // The highlighted card follows the dock: the tip being written becomes that tip's card once finished.
  const shownTipId = shownTip === streaming ? streamingTurnId : shownTip?.id ?? null;
  const shownTipTime = shownTip ? lineTime(tipPositionMs(shownTip, clock.lineStart, clock.originMs)) : '';

  const onFocusTip = useCallback((id: string) => setCursor((c) => focusTip(c, tips, id)), [tips]);
  const onAskAbout = useCallback(
    (tip: AnchoredTip) => {
      setCursor((c) => focusTip(c, tips, tip.id));
      setDraft(t('dock.askAboutPrefill', { hint: tip.hint }).slice(0, 2000));
      boxRef.current?.focus();
    },
    [t, tips],
  );
  const send = useCallback(
    (text: string) => {
      const question = text.trim();
      if (!question) return;
      setDraft('');
      setThreadOpen(true);
      void ask(question);
    },
    [ask],
  );
  // The handlers keep their identity while what they act on stays, so that the memoised dock and list are not
  // drawn again for each new transcript line.
  const hideContext = useCallback(() => setContextOpen(false), []);
  const jumpTo = useCallback((chunkSeq: number) => setJump({ chunkSeq, nonce: Date.now() }), []);
  const tipCount = tips.length;
  const previous = useCallback(() => setCursor((c) => previousTip(c, tipCount)), [tipCount]);
  const next = useCallback(() => setCursor((c) => nextTip(c, tipCount)), [tipCount]);
  const toggleThread = useCallback(() => setThreadOpen((open) => !open), []);

  return {
    contextOpen,
    toggleContext,
    hideContext,
    anchor,
    setAnchor,
    jump,
    jumpTo,
    tips,
    byAnchor,
    position,
    previous,
    next,
    shownTip,
    shownTipId,
    shownTipTime,
    onFocusTip,
    onAskAbout,
    threadOpen,
    toggleThread,
    draft,
    setDraft,
    send,
    boxRef,
    dockRef,
    dockHeight,
  };
}

export type LiveTabState = ReturnType<typeof useLiveTab>;
