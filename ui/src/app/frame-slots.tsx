import { AnalysisReadyWatcher } from '../live';
import { UpdateBanner } from '../updates';
import { useUpdateSchedule } from '../updates';

// The slots of the main window's frame. They live apart from ./slots (which every window's start-up reads) so that
// their code, and the menu and banner components it brings, loads with the frame and never in the widget window.

export function AnalysisReadyWatcherSlot({ calendarEventId }: { calendarEventId: string | null }) {
  return <AnalysisReadyWatcher calendarEventId={calendarEventId} />;
}

/** The update checks of the main window's frame, and the banner above its page. */
export function UpdateSlot({ liveSessionActive }: { liveSessionActive: boolean | null }) {
  useUpdateSchedule(liveSessionActive);
  return <UpdateBanner />;
}
