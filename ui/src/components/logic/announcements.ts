/** Something a screen reader should hear once it is complete: a finished tip, an answer. */
export interface Announcement {
  /** Stable across renders: the same id is never announced twice. */
  id: string;
  text: string;
}

/**
 * The announcements not yet heard, oldest first, and the ids now heard. Items already announced, and items with no
 * text, are skipped; the order of `items` is the order they completed in.
 */
export function pendingAnnouncements(
  heard: ReadonlySet<string>,
  items: readonly Announcement[],
): { next: Announcement[]; heard: Set<string> } {
  const now = new Set(heard);
  const next: Announcement[] = [];
  for (const item of items) {
    if (now.has(item.id) || item.text.trim() === '') continue;
    now.add(item.id);
    next.push(item);
  }
  return { next, heard: now };
}
