import { getRefProp, type TooltipProps } from '@mantine/core';
import { useMergedRef } from '@mantine/hooks';
import {
  cloneElement,
  useCallback,
  useLayoutEffect,
  useRef,
  useSyncExternalStore,
  type FocusEvent,
  type PointerEvent,
  type ReactElement,
  type Ref,
} from 'react';

type TooltipComponent = (typeof import('./tooltip-code'))['Tooltip'];

// One load for the whole page: every deferred tooltip switches to the real one when it arrives.
let tooltip: TooltipComponent | null = null;
let loading: Promise<void> | null = null;
let focusedAtSwitch: Element | null = null;
const listeners = new Set<() => void>();

/**
 * Loads the tooltip's code (once for the page). For a tooltip drawn only once its target has the pointer or the
 * focus, which therefore cannot wait for the target's own first hover or focus to start the load.
 */
export function loadTooltip(): Promise<void> {
  loading ??= import('./tooltip-code').then(
    (code) => {
      focusedAtSwitch = document.activeElement;
      tooltip = code.Tooltip;
      for (const listener of listeners) listener();
    },
    (error: unknown) => {
      // Targets stay plain; the next hover or focus tries again.
      loading = null;
      console.warn('[tooltip] could not load:', error);
    },
  );
  return loading;
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};
const current = () => tooltip;

type ChildProps = {
  ref?: Ref<HTMLElement>;
  onPointerEnter?: (event: PointerEvent<HTMLElement>) => void;
  onFocus?: (event: FocusEvent<HTMLElement>) => void;
};

/**
 * The toolkit's tooltip, with its code loaded the first time a pointer enters or focus reaches any tooltip's target
 * rather than at start (the positioning library under it is as big as a window's first screen, and the widget draws
 * nothing else that needs it). Until then the target is drawn alone. Switching to the real tooltip draws each target
 * afresh: the one that had keyboard focus takes it back, which opens its tooltip, and under the pointer the tooltip
 * opens on the pointer's next move, with the delays it was given. Props are the toolkit tooltip's.
 */
export function DeferredTooltip({ children, ...props }: TooltipProps) {
  const Tooltip = useSyncExternalStore(subscribe, current, current);
  const child = children as ReactElement<ChildProps>;
  const node = useRef<HTMLElement | null>(null);
  const hadFocus = useRef(false);
  const trackNode = useCallback((element: HTMLElement | null) => {
    if (!element) return;
    // The target drawn before the switch is gone now; remember whether it was the focused one.
    if (node.current && node.current !== element && node.current === focusedAtSwitch) hadFocus.current = true;
    node.current = element;
  }, []);
  const ref = useMergedRef(trackNode, getRefProp(child) as Ref<HTMLElement> | undefined);

  useLayoutEffect(() => {
    if (!Tooltip || !hadFocus.current) return;
    hadFocus.current = false;
    node.current?.focus({ preventScroll: true });
  }, [Tooltip]);

  if (Tooltip) {
    // All tooltips share one container in the page. The toolkit would otherwise add one per tooltip, open or not,
    // and the framework listens on each for every kind of event (about 130 listeners): each row of a list with a
    // tooltip or two paid for that when it mounted.
    return (
      <Tooltip {...props} portalProps={{ reuseTargetNode: true, ...props.portalProps }}>
        {cloneElement(child, { ref })}
      </Tooltip>
    );
  }
  return cloneElement(child, {
    ref,
    onPointerEnter: (event: PointerEvent<HTMLElement>) => {
      child.props.onPointerEnter?.(event);
      void loadTooltip();
    },
    onFocus: (event: FocusEvent<HTMLElement>) => {
      child.props.onFocus?.(event);
      void loadTooltip();
    },
  });
}
