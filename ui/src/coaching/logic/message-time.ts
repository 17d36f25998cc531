/** "Dec 16 26 - 6:42 PM" in the user's language; empty for a missing or invalid time. */
export function messageTime(createdAt: string | null | undefined, locale: string): string {
  if (!createdAt) return '';
  const date = new Date(createdAt);
  if (!Number.isFinite(date.getTime())) return '';
  const day = new Intl.DateTimeFormat(locale, { month: 'short', day: 'numeric', year: '2-digit' }).format(date).replace(/,/g, '');
  const time = new Intl.DateTimeFormat(locale, { hour: 'numeric', minute: '2-digit' }).format(date);
  return `${day} - ${time}`;
}
