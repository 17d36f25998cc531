import { ActionIcon, Box, Button, Group, Text, UnstyledButton } from '@mantine/core';
import { useElementSize, useLocalStorage } from '@mantine/hooks';
import { IconChevronDown, IconChevronUp, IconPlayerPauseFilled, IconPlayerPlayFilled } from '@tabler/icons-react';
import { memo, startTransition, useEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { useTranslations } from 'use-intl';
import type { Chapter } from '../review';
import { OUTCOME_COLOR, ROLE_COLOR, momentColor } from './colors';
import {
  activeChapterIndex,
  buildMarkers,
  chapterWidthsPct,
  keySeekMs,
  nearestMarker,
  pointerTimeMs,
  positionPct,
  type MomentMarker,
  type SpeakerLane,
  type TimelineMoment,
} from './logic/timeline';
import { usePlayerState, type Player } from './player';
import classes from './recording.module.css';

export const TIMELINE_OPEN_KEY = 'halvern.review.timeline.open';
const LANES = ['coaching', 'buyer', 'objection'] as const;
/** A pointer that moves further than this from where it went down is dragging, not tapping. */
const DRAG_PX = 6;

function clock(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

export interface CallTimelineProps {
  /** Timed moments only. */
  moments: readonly TimelineMoment[];
  speakerLanes: readonly SpeakerLane[];
  chapters: readonly Chapter[];
  totalMs: number;
  player: Player;
  selectedId: string | null;
  onSelect: (id: string, atMs: number) => void;
}

const Marker = memo(function Marker({
  marker,
  totalMs,
  selected,
  label,
  onSelect,
}: {
  marker: MomentMarker;
  totalMs: number;
  selected: boolean;
  label: string;
  onSelect: (id: string, atMs: number) => void;
}) {
  const first = marker.moments[0];
  const color = momentColor(first);
  // The button draws its own shape (a pseudo-element): a long call has hundreds of markers, each one element less.
  const shape =
    marker.kind === 'coaching' ? classes.markerBar : marker.kind === 'buyer' ? classes.markerRing : classes.markerDot;
  return (
    <button
      type="button"
      className={`${classes.marker} ${shape}`}
      style={{
        left: `${positionPct(marker.atMs, totalMs)}%`,
        ...(marker.kind === 'coaching' ? { '--marker-color': color } : null),
      }}
      data-selected={selected || undefined}
      data-marker={marker.id}
      aria-label={label}
      title={label}
      tabIndex={-1}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={() => onSelect(first.id, marker.atMs)}
    >
      {marker.moments.length > 1 ? (
        <span className={classes.count} style={{ color }}>
          {marker.moments.length}
        </span>
      ) : null}
    </button>
  );
});

/**
 * The line across the lanes at the player's position; the only part that moves on every tick. A plain element: the
 * toolkit's box would go through its style properties again on each tick and seek.
 */
function Playhead({ player, totalMs }: { player: Player; totalMs: number }) {
  const currentMs = usePlayerState(player, (s) => s.currentMs);
  return (
    <div className={classes.playhead} style={{ left: `${positionPct(currentMs, totalMs)}%` }} aria-hidden data-playhead>
      <span className={classes.knob} />
    </div>
  );
}

const wholeSecond = (ms: number) => Math.floor(ms / 1000) * 1000;

/** The play bar's running time: the only part of the bar that changes every second. */
function PlayClock({ player }: { player: Player }) {
  const second = usePlayerState(player, (s) => wholeSecond(s.currentMs));
  return <>{clock(second)}</>;
}

function PlayBar({
  player,
  totalMs,
  chapters,
  open,
  onToggleOpen,
}: {
  player: Player;
  totalMs: number;
  chapters: readonly Chapter[];
  open: boolean;
  onToggleOpen: () => void;
}) {
  const t = useTranslations('liveSession.postCall.timeline');
  const tipStatus = useTranslations('liveSession.postCall.tipStatus');
  const ready = usePlayerState(player, (s) => s.ready);
  const playing = usePlayerState(player, (s) => s.playing);
  // The bar redraws when the chapter changes; the running time is a component of its own (PlayClock) that redraws
  // each second without the buttons and the legend.
  const chapter = chapters[usePlayerState(player, (s) => activeChapterIndex(chapters, wholeSecond(s.currentMs)))];
  return (
    <Box className={classes.bar}>
      <ActionIcon
        radius="xl"
        size="md"
        variant="filled"
        aria-label={playing ? t('pause') : t('play')}
        disabled={!ready}
        onClick={player.togglePlay}
      >
        {playing ? <IconPlayerPauseFilled size={14} /> : <IconPlayerPlayFilled size={14} />}
      </ActionIcon>
      <Text fz="sm" ff="monospace" data-timeline-time>
        <PlayClock player={player} />
        <Text span c="dimmed" ff="monospace" fz="sm">
          {' / '}
          {clock(totalMs)}
        </Text>
      </Text>
      {chapter ? (
        <Text fz="sm" fw={500} truncate maw={280}>
          {chapter.title}
        </Text>
      ) : null}
      <Group gap="sm" ml="auto" wrap="nowrap" visibleFrom="md">
        <Text fz="xs" c="dimmed" fw={600} tt="uppercase">
          {t('legendTitle')}
        </Text>
        {(['followed', 'partial', 'not_followed'] as const).map((outcome) => (
          <span key={outcome} className={classes.legendItem}>
            <span className={classes.legendBar} style={{ background: OUTCOME_COLOR[outcome] }} />
            <Text span fz="xs">
              {tipStatus(outcome === 'not_followed' ? 'notFollowed' : outcome)}
            </Text>
          </span>
        ))}
        <Group gap="sm" wrap="nowrap" visibleFrom="lg">
          <span className={classes.legendItem}>
            <span className={`${classes.shape} ${classes.ring}`} />
            <Text span fz="xs">
              {t('insights')}
            </Text>
          </span>
          <span className={classes.legendItem}>
            <span className={`${classes.shape} ${classes.dot}`} />
            <Text span fz="xs">
              {t('objections')}
            </Text>
          </span>
        </Group>
      </Group>
      <Button
        size="compact-xs"
        variant="subtle"
        color="gray"
        ml={{ base: 'auto', md: 0 }}
        aria-expanded={open}
        rightSection={open ? <IconChevronDown size={14} /> : <IconChevronUp size={14} />}
        onClick={onToggleOpen}
      >
        {open ? t('hide') : t('show')}
      </Button>
    </Box>
  );
}

/** The slider over the moment lanes: pointer scrubbing, taps on nearby markers, and keys. */
function Scrubber({
  player,
  totalMs,
  markers,
  width,
  onSelect,
}: {
  player: Player;
  totalMs: number;
  markers: readonly MomentMarker[];
  width: number;
  onSelect: (id: string, atMs: number) => void;
}) {
  const t = useTranslations('liveSession.postCall.timeline');
  const currentMs = usePlayerState(player, (s) => s.currentMs);
  const gesture = useRef<{ startX: number; dragged: boolean } | null>(null);

  const timeAt = (event: PointerEvent<HTMLDivElement>) => {
    const rect = event.currentTarget.getBoundingClientRect();
    return pointerTimeMs(event.clientX - rect.left, rect.width, totalMs);
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture?.(event.pointerId);
    gesture.current = { startX: event.clientX, dragged: false };
    player.seek(timeAt(event));
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    if (!g) return;
    player.seek(timeAt(event));
    if (Math.abs(event.clientX - g.startX) > DRAG_PX) g.dragged = true;
  };
  const onPointerEnd = (event: PointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    gesture.current = null;
    event.currentTarget.releasePointerCapture?.(event.pointerId);
    if (!g || g.dragged || event.pointerType !== 'touch' || event.type === 'pointercancel') return;
    const hit = nearestMarker(markers, timeAt(event), width, totalMs);
    if (hit) onSelect(hit.moments[0].id, hit.atMs);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const to = keySeekMs(event.key, player.getState().currentMs, totalMs);
    if (to === null) return;
    event.preventDefault();
    player.seek(to);
  };
  return (
    <div
      className={classes.scrubber}
      role="slider"
      tabIndex={0}
      aria-label={t('title')}
      aria-valuemin={0}
      aria-valuemax={totalMs}
      aria-valuenow={Math.min(currentMs, totalMs)}
      aria-valuetext={t('valueText', { current: clock(currentMs), end: clock(totalMs) })}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerEnd}
      onPointerCancel={onPointerEnd}
      onKeyDown={onKeyDown}
    />
  );
}

/**
 * False until the frame that first shows the timeline has been drawn. A long call's hundreds of markers come in the
 * frame after it: they sit on lanes of a fixed height, so nothing moves when they do, and the view opens without
 * waiting for them.
 */
function useFirstFrameDrawn(): boolean {
  const [drawn, setDrawn] = useState(false);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The frame's callback runs just before the frame is drawn; the task it posts runs once it has been. The
    // markers are drawn as a transition: in slices that leave the page free to answer between them, rather than
    // in one long task right after the view has opened.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => startTransition(() => setDrawn(true)));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, []);
  return drawn;
}

const SpeakerLanes = memo(function SpeakerLanes({ lanes, totalMs }: { lanes: readonly SpeakerLane[]; totalMs: number }) {
  return (
    <>
      {lanes.map((lane) => (
        <Box key={lane.speakerId} className={classes.speakerLane} data-speaker-lane={lane.speakerId}>
          <span className={classes.speakerLabel} style={{ color: ROLE_COLOR[lane.role] }}>
            {lane.label}
          </span>
          {lane.segments.map((segment, i) => {
            const left = positionPct(segment.startMs, totalMs);
            const label = `${lane.label} · ${clock(segment.startMs)}–${clock(segment.endMs)}`;
            return (
              <span
                key={i}
                className={classes.segment}
                title={label}
                style={{
                  left: `${left}%`,
                  width: `${Math.max(0, positionPct(segment.endMs, totalMs) - left)}%`,
                  background: ROLE_COLOR[lane.role],
                }}
              />
            );
          })}
        </Box>
      ))}
    </>
  );
});

function ChapterStrip({
  chapters,
  totalMs,
  width,
  player,
}: {
  chapters: readonly Chapter[];
  totalMs: number;
  width: number;
  player: Player;
}) {
  const t = useTranslations('liveSession.postCall.chapters');
  // Only a new chapter redraws the strip (a long call has dozens of them), not every second of playing.
  const active = usePlayerState(player, (s) => activeChapterIndex(chapters, wholeSecond(s.currentMs)));
  const widths = useMemo(() => chapterWidthsPct(chapters, totalMs), [chapters, totalMs]);
  // The gaps between segments come out of the strip's width.
  const usable = Math.max(0, width - 2 * Math.max(0, chapters.length - 1));
  return (
    <Box className={classes.chapters}>
      {chapters.map((chapter, i) => {
        const px = (widths[i] / 100) * usable;
        const label = `${clock(chapter.startMs)} · ${chapter.title}`;
        return (
          <UnstyledButton
            key={`${chapter.startMs}-${i}`}
            className={classes.chapter}
            style={{ width: px }}
            title={label}
            aria-label={t('playFrom', { time: clock(chapter.startMs), title: chapter.title })}
            data-active={i === active || undefined}
            onClick={() => player.seek(chapter.startMs)}
          >
            {px >= 104 ? label : px >= 36 ? clock(chapter.startMs) : null}
          </UnstyledButton>
        );
      })}
    </Box>
  );
}

/**
 * The call's timeline under the post-call view: play bar, moment lanes, speakers, chapters and the playhead.
 * Memoised: a long call's hundreds of markers need not be gone through again when the view around it redraws (the
 * recording becoming seekable, a tab change); the parts that follow the player subscribe to it themselves.
 */
export const CallTimeline = memo(function CallTimeline({
  moments,
  speakerLanes,
  chapters,
  totalMs,
  player,
  selectedId,
  onSelect,
}: CallTimelineProps) {
  const t = useTranslations('liveSession.postCall.timeline');
  const [open, setOpen] = useLocalStorage<boolean>({ key: TIMELINE_OPEN_KEY, defaultValue: true });
  const [speakersOpen, setSpeakersOpen] = useState(false);
  const { ref, width } = useElementSize();
  const markersShown = useFirstFrameDrawn();

  // A long call has hundreds of markers: their labels are worded once, not on each redraw of the timeline.
  const lanes = useMemo(
    () =>
      LANES.map((kind) => ({
        kind,
        markers: buildMarkers(
          moments.filter((m) => m.kind === kind),
          totalMs,
        ).map((marker) => ({
          marker,
          label:
            marker.moments.length > 1
              ? `${clock(marker.atMs)} · ${t('clusteredMoments', { count: marker.moments.length })}`
              : `${clock(marker.atMs)} · ${marker.moments[0].headline}`,
        })),
      })),
    [moments, totalMs, t],
  );
  const allMarkers = useMemo(() => lanes.flatMap((l) => l.markers.map((m) => m.marker)), [lanes]);

  if (totalMs <= 0) return null;
  return (
    <Box className={classes.timeline} component="section" aria-label={t('title')} data-call-timeline>
      <PlayBar player={player} totalMs={totalMs} chapters={chapters} open={open} onToggleOpen={() => setOpen(!open)} />
      {open ? (
        <Box className={classes.lanes} ref={ref}>
          <Box className={classes.momentLanes}>
            <Scrubber player={player} totalMs={totalMs} markers={allMarkers} width={width} onSelect={onSelect} />
            {lanes.map(({ kind, markers }) => (
              <Box key={kind} className={classes.lane} data-lane={kind}>
                <span className={classes.laneLabel}>{t(`lanes.${kind}`)}</span>
                {(markersShown ? markers : []).map(({ marker, label }) => (
                  <Marker
                    key={marker.id}
                    marker={marker}
                    totalMs={totalMs}
                    selected={selectedId !== null && marker.moments.some((m) => m.id === selectedId)}
                    label={label}
                    onSelect={onSelect}
                  />
                ))}
              </Box>
            ))}
          </Box>
          {speakerLanes.length > 0 ? (
            <>
              <Button
                size="compact-xs"
                variant="subtle"
                color="gray"
                mt={4}
                aria-expanded={speakersOpen}
                onClick={() => setSpeakersOpen((v) => !v)}
              >
                {t('speakers', { count: speakerLanes.length })}
              </Button>
              {speakersOpen ? <SpeakerLanes lanes={speakerLanes} totalMs={totalMs} /> : null}
            </>
          ) : null}
          {chapters.length > 0 ? (
            <ChapterStrip chapters={chapters} totalMs={totalMs} width={width} player={player} />
          ) : null}
          <Playhead player={player} totalMs={totalMs} />
        </Box>
      ) : null}
    </Box>
  );
});
