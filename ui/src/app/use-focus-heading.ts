import { useEffect, useRef, type RefObject } from 'react';
import { useLocation, useNavigationType } from 'react-router-dom';

const WAIT_FOR_HEADING_MS = 3000;

function focusHeading(heading: HTMLElement): void {
  if (!heading.hasAttribute('tabindex')) heading.setAttribute('tabindex', '-1');
  heading.focus();
}

/**
 * After a navigation the keyboard and the screen reader start at the new screen's h1, not on a control of the
 * screen that is gone. The first screen of the window keeps the browser's start, and a navigation that replaces the
 * entry (a workspace change, a redirect) leaves focus on the control that caused it. A screen that shows its heading
 * only after loading gets it focused when it appears, within a few seconds.
 */
export function useFocusHeadingOnNavigation(container: RefObject<HTMLElement>): void {
  const location = useLocation();
  const type = useNavigationType();
  const first = useRef(true);

  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    if (type === 'REPLACE') return;
    const root = container.current;
    if (!root) return;
    const found = root.querySelector<HTMLElement>('h1');
    if (found) {
      focusHeading(found);
      return;
    }
    const observer = new MutationObserver(() => {
      const heading = root.querySelector<HTMLElement>('h1');
      if (!heading) return;
      observer.disconnect();
      focusHeading(heading);
    });
    observer.observe(root, { childList: true, subtree: true });
    const timer = window.setTimeout(() => observer.disconnect(), WAIT_FOR_HEADING_MS);
    return () => {
      observer.disconnect();
      window.clearTimeout(timer);
    };
  }, [location, type, container]);
}
