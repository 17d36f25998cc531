import { useSyncExternalStore } from 'react';
import { en } from './catalogs/en';

/**
 * The English words of the screens that a window does not draw at start: they load with the screen's code, so the
 * meetings list does not carry the post-call screens' words, nor the widget those of the meetings list. English is
 * the fallback of every other language, key by key, so a screen's words must be in place before it renders: its
 * loader waits for them (`loadScreenMessages`), and the provider lays them into the catalogs as they arrive. The
 * other languages keep every screen in their one catalog, which loads only when the language is chosen.
 */
export type ScreenMessages = 'history' | 'widget' | 'postCall' | 'summary';

export type Tree = { [key: string]: string | Tree };

/** Where each screen's words sit in the catalog. */
const PLACES: Record<ScreenMessages, readonly string[]> = {
  history: ['history'],
  widget: ['widget'],
  postCall: ['liveSession', 'postCall'],
  summary: ['liveSession', 'summary'],
};

const loaders: Record<ScreenMessages, () => Promise<Tree>> = {
  history: () => import('./catalogs/history/en').then((m) => m.historyEn),
  widget: () => import('./catalogs/widget/en').then((m) => m.widgetEn),
  postCall: () => import('./catalogs/post-call/en').then((m) => m.postCallEn),
  summary: () => import('./catalogs/summary/en').then((m) => m.summaryEn),
};

let english: Tree = en as unknown as Tree;
const added = new Set<ScreenMessages>();
const listeners = new Set<() => void>();

/** A copy of `tree` with `value` at `path`; the groups on the way are copied, the rest shared. */
function placed(tree: Tree, path: readonly string[], value: Tree): Tree {
  const [head, ...rest] = path;
  const inner = tree[head];
  return { ...tree, [head]: rest.length === 0 ? value : placed(typeof inner === 'object' ? inner : {}, rest, value) };
}

/** Lays a screen's English words into the catalog (once) and tells the provider. */
export function addScreenMessages(name: ScreenMessages, messages: Tree): void {
  if (added.has(name)) return;
  added.add(name);
  english = placed(english, PLACES[name], messages);
  for (const listener of [...listeners]) listener();
}

/** Brings the English words of the named screens into the page; resolves once they are in the catalog. */
export async function loadScreenMessages(...names: ScreenMessages[]): Promise<void> {
  const missing = names.filter((name) => !added.has(name));
  const loaded = await Promise.all(missing.map((name) => loaders[name]()));
  missing.forEach((name, i) => addScreenMessages(name, loaded[i]));
}

/** The English catalog with the words of every screen loaded so far. */
export function englishMessages(): Tree {
  return english;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The English catalog as it grows; a new value whenever a screen's words arrive. */
export function useEnglishMessages(): Tree {
  return useSyncExternalStore(subscribe, englishMessages);
}

/** Back to the catalog of a page that has loaded no screen (tests). */
export function forgetScreenMessages(): void {
  english = en as unknown as Tree;
  added.clear();
  for (const listener of [...listeners]) listener();
}
