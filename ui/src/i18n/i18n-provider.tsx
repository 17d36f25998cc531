import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useState, type ReactNode } from 'react';
import { IntlProvider } from 'use-intl';
import { LANGUAGE_STORAGE_KEY, messagesFor, storedLanguage, type LanguageCode } from './languages';

interface LanguageContextValue {
  language: LanguageCode;
  setLanguage: (code: LanguageCode) => void;
}

const LanguageContext = createContext<LanguageContextValue>({ language: 'en', setLanguage: () => {} });

/** The current language and a way to switch it (stored under "halvern-lang"). */
export function useLanguage(): LanguageContextValue {
  return useContext(LanguageContext);
}

/** The message catalogs, in the language chosen last (English by default), with English for missing keys. */
export function I18nProvider({ children, initialLanguage }: { children: ReactNode; initialLanguage?: LanguageCode }) {
  const [language, setLanguageState] = useState<LanguageCode>(() => initialLanguage ?? storedLanguage());
  const setLanguage = useCallback((code: LanguageCode) => {
    // The engine applies capitals to a text when the text changes, with the styles it has at that moment, and does
    // not redo them when the language changes later ("ΧΏΡΟΣ" kept its accent until a reload). So the new language
    // goes into the styles first (reading a size makes the engine apply them now), and the new texts follow.
    document.documentElement.lang = code;
    void document.documentElement.offsetWidth;
    setLanguageState(code);
    try {
      localStorage.setItem(LANGUAGE_STORAGE_KEY, code);
    } catch {
      // Storage may be unavailable; the choice still holds for this page.
    }
  }, []);
  const messages = useMemo(() => messagesFor(language), [language]);
  const value = useMemo(() => ({ language, setLanguage }), [language, setLanguage]);
  // The document's language drives hyphenation and capitals (Greek drops its accents in upper case), so it must be
  // in place before the texts of a new language are painted; start-up sets it before the first render.
  useLayoutEffect(() => {
    document.documentElement.lang = language;
  }, [language]);

  return (
    <LanguageContext.Provider value={value}>
      <IntlProvider
        locale={language}
        messages={messages}
        timeZone={Intl.DateTimeFormat().resolvedOptions().timeZone}
        onError={(error) => console.warn('[i18n]', error.message)}
      >
        {children}
      </IntlProvider>
    </LanguageContext.Provider>
  );
}
