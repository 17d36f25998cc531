/** How the frame names the signed-in user and the workspaces. */

export interface PersonName {
  email: string;
  firstName: string | null;
  lastName: string | null;
}

function firstLetter(text: string): string {
  // Array.from walks code points, so a name that starts outside the basic plane keeps its whole first letter.
  return (Array.from(text.trim())[0] ?? '').toLocaleUpperCase();
}

function nameParts(person: PersonName): string[] {
  return [person.firstName, person.lastName].map((part) => (part ?? '').trim()).filter((part) => part !== '');
}

/** First and last name joined by a space; the e-mail address when the user has neither. */
export function displayName(person: PersonName): string {
  const parts = nameParts(person);
  return parts.length > 0 ? parts.join(' ') : person.email.trim();
}

/** The first letters of first and last name, upper-cased; else the first letter of the e-mail address. */
export function initials(person: PersonName): string {
  const parts = nameParts(person);
  if (parts.length > 0) return parts.map(firstLetter).join('');
  return firstLetter(person.email);
}

/** The letter on a workspace's avatar: the first letter of the first word of its name, or "?" for an empty name. */
export function workspaceLetter(name: string): string {
  const firstWord = name.trim().split(/\s+/)[0] ?? '';
  return firstLetter(firstWord) || '?';
}

/** Workspaces whose name contains the query, case-insensitively; an empty query keeps them all. */
export function filterByName<T extends { name: string }>(items: readonly T[], query: string): T[] {
  const needle = query.trim().toLocaleLowerCase();
  if (needle === '') return [...items];
  return items.filter((item) => item.name.toLocaleLowerCase().includes(needle));
}
