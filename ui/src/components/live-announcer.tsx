import { VisuallyHidden } from '@mantine/core';
import { useLayoutEffect, useRef, useState } from 'react';
import { pendingAnnouncements, type Announcement } from './logic/announcements';

/**
 * A polite live region for completed items: each one is read out once, after whatever the user is hearing, and
 * never again when the list re-renders. While something is still streaming, `busy` holds the region back so a
 * reader does not speak half a sentence. The items the region starts with are taken as already heard: opening a
 * screen must not read its history aloud.
 *
 * Put the streaming text itself outside any live region; only this one speaks.
 */
export function LiveAnnouncer({ items, busy = false }: { items: readonly Announcement[]; busy?: boolean }) {
  const heard = useRef<Set<string> | null>(null);
  const [spoken, setSpoken] = useState<Announcement[]>([]);

  useLayoutEffect(() => {
    if (heard.current === null) {
      heard.current = pendingAnnouncements(new Set(), items).heard;
      return;
    }
    const { next, heard: now } = pendingAnnouncements(heard.current, items);
    heard.current = now;
    // Only the newest few stay in the region: readers speak additions, the rest is just kept short.
    if (next.length > 0) setSpoken((old) => [...old, ...next].slice(-3));
  }, [items]);

  return (
    <VisuallyHidden role="status" aria-live="polite" aria-atomic="false" aria-relevant="additions" aria-busy={busy}>
      {spoken.map((item) => (
        <p key={item.id}>{item.text}</p>
      ))}
    </VisuallyHidden>
  );
}
