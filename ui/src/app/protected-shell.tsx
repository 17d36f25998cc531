import { Center, Loader } from '@mantine/core';
import { Navigate, Outlet } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { useAuth } from '../auth';
import { NotificationBehaviourSlot } from './slots';

/**
 * Guards every signed-in route: a spinner while the start-up decides, the route once signed in, else the sign-in
 * screen. The notification behaviour lives here so it runs for as long as any guarded route is shown.
 */
export function ProtectedShell() {
  const { loading, isLoggedIn } = useAuth();
  const t = useTranslations('auth');
  let content;
  if (loading) {
    content = (
      <Center h="100vh">
        <Loader size="sm" role="status" aria-label={t('checkingSignIn')} />
      </Center>
    );
  } else if (isLoggedIn) {
    content = <Outlet />;
  } else {
    content = <Navigate to="/auth" replace />;
  }
  return (
    <>
      <NotificationBehaviourSlot />
      {content}
    </>
  );
}
