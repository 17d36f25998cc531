import { useRef, useSyncExternalStore } from 'react';

export interface PlayerState {
  /** Position of the attached media element in milliseconds; 0 without one. */
  currentMs: number;
  durationMs: number | null;
  playing: boolean;
  /** A media element is attached. */
  ready: boolean;
}

const DETACHED: PlayerState = { currentMs: 0, durationMs: null, playing: false, ready: false };

/** Time updates closer than this to the last reported position are not passed on; seeks always are. */
export const TIME_STEP_MS = 250;

function durationOf(element: HTMLMediaElement): number | null {
  const d = element.duration;
  return Number.isFinite(d) && d > 0 ? Math.round(d * 1000) : null;
}

/**
 * The player the post-call view reads and drives: one media element at a time, its position, length and
 * play state. Readers subscribe to what they show (the timeline to the position, the transcript to its active
 * block), so a time update does not redraw the whole view.
 */
export class Player {
  private state: PlayerState = DETACHED;
  private element: HTMLMediaElement | null = null;
  private unlisten: (() => void) | null = null;
  private readonly listeners = new Set<() => void>();
  private rate = 1;

  getState = (): PlayerState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  attach = (element: HTMLMediaElement | null): void => {
    if (element === this.element) return;
    this.unlisten?.();
    this.unlisten = null;
    this.element = element;
    if (!element) {
      this.set(DETACHED);
      return;
    }
    const position = () => Math.round(element.currentTime * 1000);
    const onTime = () => {
      const now = position();
      if (Math.abs(now - this.state.currentMs) >= TIME_STEP_MS) this.set({ currentMs: now });
    };
    const onSeek = () => this.set({ currentMs: position() });
    const onDuration = () => this.set({ durationMs: durationOf(element) });
    const onPlay = () => this.set({ playing: true });
    const onPause = () => this.set({ playing: false });
    const events: [string, () => void][] = [
      ['timeupdate', onTime],
      ['seeking', onSeek],
      ['seeked', onSeek],
      ['durationchange', onDuration],
      ['loadedmetadata', onDuration],
      ['play', onPlay],
      ['playing', onPlay],
      ['pause', onPause],
      ['ended', onPause],
    ];
    element.defaultPlaybackRate = this.rate;
    element.playbackRate = this.rate;
    for (const [name, handler] of events) element.addEventListener(name, handler);
    this.unlisten = () => {
      for (const [name, handler] of events) element.removeEventListener(name, handler);
    };
    this.set({ ready: true, playing: !element.paused, currentMs: position(), durationMs: durationOf(element) });
  };

  seek = (ms: number): void => {
    const element = this.element;
    if (!element) return;
    element.currentTime = Math.max(0, ms / 1000);
    this.moved(element);
  };

  /** Moves by `ms` from where the element is, within the recording. */
  seekBy = (ms: number): void => {
    const element = this.element;
    if (!element) return;
    const end = Number.isFinite(element.duration) && element.duration > 0 ? element.duration : Infinity;
    element.currentTime = Math.min(end, Math.max(0, element.currentTime + ms / 1000));
    this.moved(element);
  };

  /** The playback speed, kept for the next element too (a fresh stream address loads a new source). */
  setRate = (rate: number): void => {
    this.rate = rate;
    if (!this.element) return;
    this.element.defaultPlaybackRate = rate;
    this.element.playbackRate = rate;
  };

  togglePlay = (): void => {
    const element = this.element;
    if (!element) return;
    if (element.paused) {
      // A refused play (no user gesture, media not loaded) changes nothing.
      element.play()?.catch(() => undefined);
    } else {
      element.pause();
    }
  };

  /**
   * The element takes a new position the moment it is set (its `seeking` event comes a task or more later, after
   * the media pipeline has taken it up): the view shows it in the frame after the key or click, not one later.
   */
  private moved(element: HTMLMediaElement): void {
    this.set({ currentMs: Math.round(element.currentTime * 1000) });
  }

  private set(patch: Partial<PlayerState>): void {
    const next = { ...this.state, ...patch };
    if ((Object.keys(next) as (keyof PlayerState)[]).every((k) => next[k] === this.state[k])) return;
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }
}

/** One player for the life of the calling component. */
export function usePlayer(): Player {
  const ref = useRef<Player | null>(null);
  if (!ref.current) ref.current = new Player();
  return ref.current;
}

/** A slice of the player's state; the caller re-renders only when the slice changes. */
export function usePlayerState<T>(player: Player, select: (state: PlayerState) => T): T {
  return useSyncExternalStore(player.subscribe, () => select(player.getState()));
}
