import { useSyncExternalStore } from 'react';

/**
 * The text of a tip while it is being written. It changes with every delta of the stream, so it is read only by
 * the few components that draw it: the pages around them draw again when a tip starts or finishes, not per delta.
 */
export interface LiveText {
  get(): string;
  subscribe(listener: () => void): () => void;
}

const noSubscription = () => () => {};

/** The tip's text as it stands: its live text while it is written, else the text it carries. */
export function useTipText(tip: { hint: string; liveText?: LiveText } | null | undefined): string {
  const live = tip?.liveText;
  const fallback = tip?.hint ?? '';
  return useSyncExternalStore(live ? live.subscribe : noSubscription, live ? live.get : () => fallback);
}
