import { Fragment, type ReactNode } from 'react';
import { Navigate, Route, Routes, useParams } from 'react-router-dom';
import { SignInPage } from '../auth';
import { AppLayout } from './app-layout';
import { LiveSessionPage } from '../live';
import { SessionsPage } from '../sessions';
import { WidgetPage } from '../widget';
import { ProtectedShell } from './protected-shell';

/** Starts its screen afresh whenever the meeting id in the route changes, as if it had been closed and reopened. */
function RebuildOnIdChange({ children }: { children: ReactNode }) {
  const { calendarEventId } = useParams();
  return <Fragment key={calendarEventId}>{children}</Fragment>;
}

/**
 * The route table. The sign-in screen and the widget stand alone; everything else is guarded and drawn inside the
 * application frame, and an unknown path goes to the meetings list.
 */
export function AppRoutes() {
  return (
    <Routes>
      <Route path="/auth" element={<SignInPage />} />
      <Route
        path="/widget/:calendarEventId"
        element={
          <RebuildOnIdChange>
            <WidgetPage />
          </RebuildOnIdChange>
        }
      />
      <Route element={<ProtectedShell />}>
        <Route element={<AppLayout />}>
          <Route index element={<Navigate to="/sessions" replace />} />
          <Route path="/sessions" element={<SessionsPage />} />
          <Route
            path="/live/:calendarEventId"
            element={
              <RebuildOnIdChange>
                <LiveSessionPage />
              </RebuildOnIdChange>
            }
          />
          <Route path="*" element={<Navigate to="/" replace />} />
        </Route>
      </Route>
    </Routes>
  );
}
