// The toolkit's base sheets; each component's own sheet comes with its code (see vite.config.ts).
import '@mantine/core/styles/baseline.layer.css';
import '@mantine/core/styles/default-css-variables.layer.css';
import '@mantine/core/styles/global.layer.css';
import './theme/global.css';
import { Center, localStorageColorSchemeManager, MantineProvider, Text } from '@mantine/core';
import { type QueryClient, QueryClientProvider } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { BrowserRouter } from 'react-router-dom';
import { AuthProvider } from '../auth';
import { useTranslations } from 'use-intl';
import { currentWindowLabel, hasHostConfig } from '../host';
import { I18nProvider } from '../i18n';
import { useStreamErrorReporting } from '../live';
import { cssVariablesResolver, theme } from '../theme';
import { AppRoutes } from './app-routes';
import { DeferredNotifications } from './deferred-notifications';
import { StartupUpdateGateSlot } from './slots';

export const COLOR_SCHEME_KEY = 'halvern-desktop-color-scheme';

const colorSchemeManager = localStorageColorSchemeManager({ key: COLOR_SCHEME_KEY });

/** The start-up update install runs in the main window only, before anything else of the app shows. */
function MainWindowGate({ children }: { children: ReactNode }) {
  if (currentWindowLabel() !== 'main') return <>{children}</>;
  return <StartupUpdateGateSlot>{children}</StartupUpdateGateSlot>;
}

/**
 * The app-wide providers, outermost first: the query cache; the theme with its persisted colour scheme, holding
 * the toast area beside the application; the catalogs; the start-up update gate.
 */
export function AppProviders({ queryClient, children }: { queryClient: QueryClient; children: ReactNode }) {
  return (
    <QueryClientProvider client={queryClient}>
      <MantineProvider
        theme={theme}
        cssVariablesResolver={cssVariablesResolver}
        colorSchemeManager={colorSchemeManager}
        defaultColorScheme="dark"
      >
        <DeferredNotifications />
        <I18nProvider>
          <MainWindowGate>{children}</MainWindowGate>
        </I18nProvider>
      </MantineProvider>
    </QueryClientProvider>
  );
}

/** Said instead of the app when the page runs without the host's settings: it knows no service to reach. */
function NoHostConfig() {
  const t = useTranslations('app');
  return (
    <Center h="100vh" p="xl">
      <Text role="alert" maw={480} ta="center">
        {t('noHostConfig')}
      </Text>
    </Center>
  );
}

/** The page: providers, then the router, then the sign-in state every route reads, then the routes. */
export function App({ queryClient }: { queryClient: QueryClient }) {
  // Stream failures reach error capture once per stream until it opens again, in every window.
  useStreamErrorReporting();
  if (!hasHostConfig()) {
    return (
      <AppProviders queryClient={queryClient}>
        <NoHostConfig />
      </AppProviders>
    );
  }
  return (
    <AppProviders queryClient={queryClient}>
      <BrowserRouter>
        <AuthProvider>
          <AppRoutes />
        </AuthProvider>
      </BrowserRouter>
    </AppProviders>
  );
}
