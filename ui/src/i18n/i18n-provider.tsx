import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { IntlProvider } from 'use-intl';
import { LANGUAGE_STORAGE_KEY, loadCatalog, loadedCatalog, messagesFor, storedLanguage, type LanguageCode } from './languages';
import { useEnglishMessages } from './screen-messages';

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
  // The last language asked for: a slow catalog that arrives after a later choice must not win over it.
  const wanted = useRef(language);
  const setLanguage = useCallback((code: LanguageCode) => {
    wanted.current = code;
    try {
      localStorage.setItem(LANGUAGE_STORAGE_KEY, code);
    } catch {
      // Storage may be unavailable; the choice still holds for this page.
    }
    void loadCatalog(code)
      .catch((error: unknown) => console.warn('[i18n] catalog', code, error))
      .then(() => {
        if (wanted.current !== code) return;
        // The engine applies capitals to a text when the text changes, with the styles it has at that moment, and
        // does not redo them when the language changes later ("ΧΏΡΟΣ" kept its accent until a reload). So the new
        // language goes into the styles first (reading a size makes the engine apply them now), and the new texts
        // follow.
        document.documentElement.lang = code;
        void document.documentElement.offsetWidth;
        setLanguageState(code);
      });
  }, []);
  // Start-up loads the stored language's catalog before the first render; should it not have (a page that renders
  // the provider itself), English shows until the catalog arrives.
  const [catalogReady, setCatalogReady] = useState(() => loadedCatalog(language) !== undefined);
  useEffect(() => {
    if (catalogReady) return;
    let live = true;
    void loadCatalog(language)
      .then(() => live && setCatalogReady(true))
      .catch((error: unknown) => console.warn('[i18n] catalog', language, error));
    return () => {
      live = false;
    };
  }, [catalogReady, language]);
  // A screen's English words arrive with its code, before it renders (see screen-messages.ts).
  const english = useEnglishMessages();
  // messagesFor reads the loaded-catalog cache, which catalogReady follows, and the English catalog: a new catalog
  // or a screen's words mean new messages.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const messages = useMemo(() => messagesFor(language), [language, catalogReady, english]);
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
