import { type ComponentType, lazy, type LazyExoticComponent, useEffect, useLayoutEffect, useMemo, useRef, useSyncExternalStore } from 'react';

export interface DeferredCode<K> {
  /** Loads the code (tests call it up front; screens call it after their first paint). */
  load(): Promise<void>;
  /**
   * Asks for the popup `name` to open once the code is here: a press on a stand-in before then. Starts the load.
   */
  openWhenLoaded(name: string): void;
  /**
   * The code, or null while it loads (the caller then draws a stand-in). The first render starts the load. When the
   * code arrives, the popup `name` opens if a stand-in asked for it (`open`), and a stand-in that had keyboard focus
   * hands it to the real part (`target` is the part's focusable node, the stand-in's until the switch).
   */
  use(name: string, open: () => void, target: { current: HTMLElement | null }): K | null;
}

/**
 * Code that the first screen draws only as a stand-in (a menu's trigger, a select's field) and that loads once the
 * screen has been drawn instead of before it: the toolkit's floating parts and the positioning library under them
 * are as big as a screen. Every part using the code switches to the real one when it arrives, and nothing pressed or
 * focused meanwhile is lost.
 */
export function deferredCode<K>(loadCode: () => Promise<K>, tag: string): DeferredCode<K> {
  let code: K | null = null;
  let loading: Promise<void> | null = null;
  let focusedAtSwitch: Element | null = null;
  let pendingOpen: string | null = null;
  const listeners = new Set<() => void>();

  const load = (): Promise<void> => {
    loading ??= loadCode().then(
      (loaded) => {
        focusedAtSwitch = document.activeElement;
        code = loaded;
        for (const listener of listeners) listener();
      },
      (error: unknown) => {
        // The stand-ins stay; the next press tries again.
        loading = null;
        console.warn(`[${tag}] could not load:`, error);
      },
    );
    return loading;
  };

  const subscribe = (listener: () => void) => {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  };
  const current = () => code;

  const openWhenLoaded = (name: string) => {
    pendingOpen = name;
    void load();
  };

  function use(name: string, open: () => void, target: { current: HTMLElement | null }): K | null {
    const loaded = useSyncExternalStore(subscribe, current, current);
    const standInNode = useRef<HTMLElement | null>(null);
    useLayoutEffect(() => {
      if (!loaded) standInNode.current = target.current;
    });

    useEffect(() => {
      if (!loaded) void load();
    }, [loaded]);

    useLayoutEffect(() => {
      if (!loaded) return;
      if (pendingOpen === name) {
        pendingOpen = null;
        open();
      } else if (standInNode.current && standInNode.current === focusedAtSwitch) {
        target.current?.focus({ preventScroll: true });
      }
      standInNode.current = null;
      // Only the arrival of the code matters here.
      // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [loaded]);

    return loaded;
  }

  return { load, openWhenLoaded, use };
}

export interface PreloadedPart<P extends object> {
  /**
   * For the screen that may open the part: starts loading its code once the screen is drawn, and answers the part
   * to draw, chosen when `open` changes and kept while it stays: the loaded component, drawn at once, or (opened
   * before the code arrived) a lazy one that waits for it. A failed load leaves the lazy one, which tries again.
   */
  use(open: boolean): ComponentType<P> | LazyExoticComponent<ComponentType<P>>;
}

/** A part that is closed when its screen opens, so its code loads after the screen rather than with it. */
export function preloadedPart<P extends object>(loadPart: () => Promise<ComponentType<P>>): PreloadedPart<P> {
  let loaded: ComponentType<P> | null = null;
  const load = () =>
    loadPart().then((part) => {
      loaded = part;
      return { default: part };
    });
  const Lazy = lazy(load);
  return {
    use(open) {
      useEffect(() => {
        load().catch(() => {
          // Opening the part tries again.
        });
      }, []);
      // eslint-disable-next-line react-hooks/exhaustive-deps
      return useMemo(() => loaded ?? Lazy, [open]);
    },
  };
}
