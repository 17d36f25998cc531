import { el } from './catalogs/el';
import { en } from './catalogs/en';
import { es } from './catalogs/es';
import { it } from './catalogs/it';
import { pt } from './catalogs/pt';
import type { Translation } from './catalogs/translation';

export type LanguageCode = 'en' | 'es' | 'it' | 'el' | 'pt';

export interface Language {
  code: LanguageCode;
  /** The language's own name for itself. */
  name: string;
  /** The flag shown before the name (drawn as an image; flag emoji do not render everywhere). */
  flag: string;
}

/** The languages of the language menu, in menu order. */
export const LANGUAGES: readonly Language[] = [
  { code: 'en', name: 'English', flag: '🇺🇸' },
  { code: 'es', name: 'Español', flag: '🇪🇸' },
  { code: 'it', name: 'Italiano', flag: '🇮🇹' },
  { code: 'el', name: 'Ελληνικά', flag: '🇬🇷' },
  { code: 'pt', name: 'Português', flag: '🇧🇷' },
];

export const LANGUAGE_STORAGE_KEY = 'halvern-lang';
export const FALLBACK_LANGUAGE: LanguageCode = 'en';

/** Catalogs by language; a language whose catalog lacks a key falls back to English for that key. */
export const catalogs: Record<LanguageCode, Translation> = { en, es, it, el, pt };

export function isLanguageCode(value: unknown): value is LanguageCode {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(catalogs, value);
}

export function languageInfo(code: LanguageCode): Language {
  return LANGUAGES.find((language) => language.code === code) ?? LANGUAGES[0];
}

/** The stored language, or English when none (or an unknown code such as "fr") is stored. */
export function storedLanguage(): LanguageCode {
  try {
    const value = localStorage.getItem(LANGUAGE_STORAGE_KEY);
    return isLanguageCode(value) ? value : FALLBACK_LANGUAGE;
  } catch {
    return FALLBACK_LANGUAGE;
  }
}

export type Tree = { [key: string]: string | Tree };

/** The catalog of a language with English filled in for every key it lacks. */
export function messagesFor(code: LanguageCode): Tree {
  return withFallback(catalogs[code] as Tree);
}

/** `messages` laid over English, key by key. */
export function withFallback(messages: Tree, fallback: Tree = en as unknown as Tree): Tree {
  const out: Tree = { ...fallback };
  for (const [key, value] of Object.entries(messages)) {
    const base = fallback[key];
    out[key] = typeof value === 'object' && typeof base === 'object' ? withFallback(value, base) : value;
  }
  return out;
}
