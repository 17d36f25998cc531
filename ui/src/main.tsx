import './app/fonts';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { initAnalytics } from './analytics';
import { createQueryClient } from './api';
import { App } from './app';
import { exposeHostOnWindow } from './host';
import { storedLanguage } from './i18n';

async function start(): Promise<void> {
  // Before anything paints: capitals and hyphenation follow the page's language.
  document.documentElement.lang = storedLanguage();
  // A plain browser has no program around the page; development gets a stand-in host (stripped from builds).
  if (import.meta.env.DEV && !window.__HALVERN__) {
    const { installDevHost } = await import('./app/dev-host');
    installDevHost();
  }
  exposeHostOnWindow();
  initAnalytics();
  const queryClient = createQueryClient();
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <App queryClient={queryClient} />
    </StrictMode>,
  );
}

void start();
