/** The most external addresses (attendees and typed ones together) one share may go to. */
export const MAX_EXTERNAL_RECIPIENTS = 20;

/** One or more characters that are neither white space nor "@", then "@", then such characters, a dot, two or more. */
const ADDRESS = /^[^\s@]+@[^\s@]+\.[^\s@]{2,}$/;

export type AddressParse =
  | { kind: 'empty' }
  | { kind: 'invalid' }
  | { kind: 'limit' }
  | { kind: 'ok'; added: string[] };

/**
 * What typing `text` into the address field and pressing "Add" does, given the external addresses already chosen:
 * the text is cut at white space, commas and semicolons; each part is trimmed and lower-cased; parts with an "@"
 * are kept once each; of those, the well-formed ones not chosen already are added, all or none.
 */
export function parseAddresses(text: string, chosen: readonly string[]): AddressParse {
  if (text.trim() === '') return { kind: 'empty' };
  const parts = text
    .split(/[\s,;]+/)
    .map((part) => part.trim().toLowerCase())
    .filter((part) => part.includes('@'));
  const unique = [...new Set(parts)];
  const taken = new Set(chosen.map((address) => address.toLowerCase()));
  const added = unique.filter((part) => ADDRESS.test(part) && !taken.has(part));
  if (added.length === 0) return { kind: 'invalid' };
  if (chosen.length + added.length > MAX_EXTERNAL_RECIPIENTS) return { kind: 'limit' };
  return { kind: 'ok', added };
}
