/** Avatar colours, picked by a hash of the title so a meeting keeps its colour from poll to poll. */
export const AVATAR_COLOURS = ['indigo', 'teal', 'orange', 'pink', 'blue', 'yellow', 'grape', 'cyan'] as const;
export type AvatarColour = (typeof AVATAR_COLOURS)[number];

/** 31-based rolling hash over the UTF-16 code units, kept as an unsigned 32-bit number. */
export function titleHash(title: string): number {
  let hash = 0;
  for (let i = 0; i < title.length; i++) hash = (Math.imul(hash, 31) + title.charCodeAt(i)) >>> 0;
  return hash;
}

export function avatarColour(title: string): AvatarColour {
  return AVATAR_COLOURS[titleHash(title) % AVATAR_COLOURS.length];
}

/** The first letter or digit of the title, upper-cased; "•" when it has none. */
export function avatarLetter(title: string): string {
  const match = /[\p{L}\p{N}]/u.exec(title);
  return match ? match[0].toLocaleUpperCase() : '•';
}
