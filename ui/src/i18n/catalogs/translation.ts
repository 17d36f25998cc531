import type { Messages } from './en';

type DeepPartial<T> = { [K in keyof T]?: T[K] extends string ? string : DeepPartial<T[K]> };

/**
 * A catalog in another language: the English keys and no others. Typed as partial so that a key added to English
 * does not stop the build; the catalog test names every key a language still lacks, and English shows meanwhile.
 */
export type Translation = DeepPartial<Messages>;
