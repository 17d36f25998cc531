import { MantineProvider } from '@mantine/core';
import { QueryClientProvider } from '@tanstack/react-query';
import { render, type RenderResult } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { AuthContext, type AuthContextValue } from '../../auth';
import { I18nProvider } from '../../i18n';
import { testQueryClient } from '../../testing';
import { AppRoutes } from '../app-routes';
import { theme } from '../../theme';

export { loadAllScreens } from '../app-routes';

function LocationProbe() {
  const location = useLocation();
  return <output data-testid="location">{location.pathname + location.search + location.hash}</output>;
}

/** The route table at `route` with a given sign-in state, and the current location in `data-testid="location"`. */
export function renderApp(route: string, auth: Partial<AuthContextValue> = {}): RenderResult {
  const queryClient = testQueryClient();
  const value: AuthContextValue = {
    isLoggedIn: false,
    loading: false,
    signOut: async () => {},
    ...auth,
  };
  return render(
    <QueryClientProvider client={queryClient}>
      <MantineProvider theme={theme} env="test">
        <I18nProvider initialLanguage="en">
          <MemoryRouter initialEntries={[route]}>
            <AuthContext.Provider value={value}>
              <AppRoutes />
              <LocationProbe />
            </AuthContext.Provider>
          </MemoryRouter>
        </I18nProvider>
      </MantineProvider>
    </QueryClientProvider>,
  );
}
