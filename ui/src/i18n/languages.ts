import { en, type Messages } from './catalogs/en';

export type LanguageCode = 'en';

export const LANGUAGE_STORAGE_KEY = 'halvern-lang';
export const FALLBACK_LANGUAGE: LanguageCode = 'en';

/** Catalogs by language; a language whose catalog lacks a key falls back to English for that key. */
export const catalogs: Record<LanguageCode, Messages> = { en };

export function isLanguageCode(value: unknown): value is LanguageCode {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(catalogs, value);
}

/** The stored language, or English when none (or an unknown code) is stored. */
export function storedLanguage(): LanguageCode {
  try {
    const value = localStorage.getItem(LANGUAGE_STORAGE_KEY);
    return isLanguageCode(value) ? value : FALLBACK_LANGUAGE;
  } catch {
    return FALLBACK_LANGUAGE;
  }
}

type Tree = { [key: string]: string | Tree };

/** `messages` laid over English, key by key. */
export function withFallback(messages: Tree, fallback: Tree = en as unknown as Tree): Tree {
  const out: Tree = { ...fallback };
  for (const [key, value] of Object.entries(messages)) {
    const base = fallback[key];
    out[key] = typeof value === 'object' && typeof base === 'object' ? withFallback(value, base) : value;
  }
  return out;
}
