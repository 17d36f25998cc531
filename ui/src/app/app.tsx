import '@mantine/core/styles.css';
import '@mantine/notifications/styles.css';
import { Center, Loader, MantineProvider, Text } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { BrowserRouter, Navigate, Outlet, Route, Routes } from 'react-router-dom';
import { AuthProvider, useAuth } from '../auth/auth-context';
import { useUserAndWorkspaceBootstrap } from '../auth/bootstrap';
import { SignInPage } from '../auth/sign-in-page';
import { I18nProvider } from '../i18n/i18n-provider';

/** Keeps signed-out users on the sign-in screen. */
function ProtectedShell() {
  const { loading, isLoggedIn } = useAuth();
  if (loading) {
    return (
      <Center h="100vh">
        <Loader size="sm" />
      </Center>
    );
  }
  return isLoggedIn ? <Outlet /> : <Navigate to="/auth" replace />;
}

/** The signed-in frame; for now only what sign-in needs: the profile and workspace bootstrap. */
function SignedInFrame() {
  useUserAndWorkspaceBootstrap();
  return <Outlet />;
}

function SessionsPlaceholder() {
  return (
    <Center h="100vh">
      <Text c="dimmed">Halvern</Text>
    </Center>
  );
}

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/auth" element={<SignInPage />} />
      <Route element={<ProtectedShell />}>
        <Route element={<SignedInFrame />}>
          <Route index element={<Navigate to="/sessions" replace />} />
          <Route path="/sessions" element={<SessionsPlaceholder />} />
          <Route path="*" element={<Navigate to="/" replace />} />
        </Route>
      </Route>
    </Routes>
  );
}

/** The app-wide providers, outermost first. */
export function AppProviders({ queryClient, children }: { queryClient: QueryClient; children: ReactNode }) {
  return (
    <QueryClientProvider client={queryClient}>
      <MantineProvider defaultColorScheme="dark">
        <Notifications position="top-right" />
        <I18nProvider>{children}</I18nProvider>
      </MantineProvider>
    </QueryClientProvider>
  );
}

export function App({ queryClient }: { queryClient: QueryClient }) {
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
