import './app/fonts';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { initAnalytics } from './analytics/analytics';
import { createQueryClient } from './api/query-client';
import { App } from './app/app';
import { exposeHostOnWindow } from './host/bridge';

exposeHostOnWindow();
initAnalytics();
const queryClient = createQueryClient();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App queryClient={queryClient} />
  </StrictMode>,
);
