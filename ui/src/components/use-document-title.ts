import { useEffect } from 'react';
import { useTranslations } from 'use-intl';

/**
 * Names the window after the screen it shows ("Meetings – Halvern"), so a screen reader announces where the user
 * landed and the task switcher tells windows apart. Null while the screen's name is not known yet.
 */
export function useDocumentTitle(screen: string | null): void {
  const t = useTranslations('app');
  const title = screen ? t('documentTitle', { screen }) : 'Halvern';
  useEffect(() => {
    document.title = title;
  }, [title]);
}
