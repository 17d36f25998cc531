import { useCallback, useState } from 'react';

export const SIDEBAR_COLLAPSED_KEY = 'halvern-desktop-sidebar-collapsed';

function readCollapsed(): boolean {
  try {
    return localStorage.getItem(SIDEBAR_COLLAPSED_KEY) === 'true';
  } catch {
    return false;
  }
}

/** Whether the navigation column is narrowed to icons; kept across restarts. */
export function useSidebarCollapsed(): [boolean, () => void] {
  const [collapsed, setCollapsed] = useState(readCollapsed);
  const toggle = useCallback(() => {
    setCollapsed((current) => {
      const next = !current;
      try {
        localStorage.setItem(SIDEBAR_COLLAPSED_KEY, String(next));
      } catch {
        // Storage may be unavailable; the choice still holds until the page reloads.
      }
      return next;
    });
  }, []);
  return [collapsed, toggle];
}
