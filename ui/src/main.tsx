import './app/fonts';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { initAnalytics } from './analytics';
import { createQueryClient } from './api';
import { App, askForStartRoute, preloadFirstScreen, preloadWidgetWords } from './app';
import { exposeHostOnWindow } from './host';
import { loadCatalog, storedLanguage } from './i18n';

async function start(): Promise<void> {
  // Before anything paints: capitals and hyphenation follow the page's language, and its words are in the page.
  const language = storedLanguage();
  document.documentElement.lang = language;
  const catalog = loadCatalog(language).catch((error: unknown) => console.warn('[i18n] catalog', language, error));
  // A plain browser has no program around the page; development gets a stand-in host (stripped from builds).
  if (import.meta.env.DEV && !window.__HALVERN__) {
    const { installDevHost } = await import('./app/dev-host');
    installDevHost();
  }
  exposeHostOnWindow();
  // The main page starts at "/": whether the program was started from a link to a meeting is asked now, beside the
  // sign-in check, and what the first screen needs loads meanwhile (a reload starts where the page was).
  const path = window.location.pathname;
  if (path === '/') void askForStartRoute().then(preloadFirstScreen);
  else if (path === '/sessions') preloadFirstScreen(null);
  else if (path.startsWith('/widget/')) preloadWidgetWords();
  initAnalytics();
  const queryClient = createQueryClient();
  await catalog;
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <App queryClient={queryClient} />
    </StrictMode>,
  );
}

void start();
