import { en } from './catalogs/en';
import type { Translation } from './catalogs/translation';
import { englishMessages, type Tree } from './screen-messages';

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

/**
 * Where each catalog comes from. English is always in the page (every other language falls back to it key by key);
 * the others load when they are chosen, so a window parses one language at start, not five.
 */
const catalogLoaders: Record<Exclude<LanguageCode, 'en'>, () => Promise<Translation>> = {
  es: () => import('./catalogs/es').then((m) => m.es),
  it: () => import('./catalogs/it').then((m) => m.it),
  el: () => import('./catalogs/el').then((m) => m.el),
  pt: () => import('./catalogs/pt').then((m) => m.pt),
};

const loadedCatalogs: Partial<Record<LanguageCode, Translation>> = { en };

/** The catalog of a language if it is already in the page. */
export function loadedCatalog(code: LanguageCode): Translation | undefined {
  return loadedCatalogs[code];
}

/** Brings a language's catalog into the page (once); resolves when `loadedCatalog(code)` has it. */
export async function loadCatalog(code: LanguageCode): Promise<Translation> {
  const loaded = loadedCatalogs[code];
  if (loaded) return loaded;
  const catalog = await catalogLoaders[code as Exclude<LanguageCode, 'en'>]();
  loadedCatalogs[code] = catalog;
  return catalog;
}

export function isLanguageCode(value: unknown): value is LanguageCode {
  return typeof value === 'string' && LANGUAGES.some((language) => language.code === value);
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

export type { Tree };

/**
 * The catalog of a language with English filled in for every key it lacks; English alone until it has loaded. The
 * English holds the words of the screens loaded so far (see screen-messages.ts).
 */
export function messagesFor(code: LanguageCode): Tree {
  return withFallback((loadedCatalogs[code] ?? {}) as Tree, englishMessages());
}

/** A group of messages, not a message: a message compiled at build time is an array. */
function isGroup(value: unknown): value is Tree {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** `messages` laid over English, key by key. */
export function withFallback(messages: Tree, fallback: Tree = englishMessages()): Tree {
  const out: Tree = { ...fallback };
  for (const [key, value] of Object.entries(messages)) {
    const base = fallback[key];
    out[key] = isGroup(value) && isGroup(base) ? withFallback(value, base) : value;
  }
  return out;
}
