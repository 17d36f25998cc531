/** The five languages, the provider that picks the catalog, and the stored language choice. */
export { I18nProvider, useLanguage } from './i18n-provider';
export { languageInfo, LANGUAGES, loadCatalog, storedLanguage } from './languages';
export { loadScreenMessages, type ScreenMessages } from './screen-messages';
