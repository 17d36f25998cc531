import { Paper, Stack } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { lazy, memo, Suspense, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { activeSessionOptions, deleteHistoryEntries, historyOptions } from '../api';
import { authStore, useAuthStore } from '../session';
import { setActiveSession, useDocumentTitle, useWidgetOpening } from '../components';
import { EligibilityAlert } from './eligibility-alert';
import { createRowFilter, type DateRange, statusChoices } from './logic/filter';
import { pageOf } from './logic/page';
import { prepareRows } from './logic/rows';
import { deletableIds, headerCheckbox, isSelectable, toggleAll } from './logic/selection';
import { type DisplayRow, groupLabeller, nextSort, orderRows, type Sort, type SortKey } from './logic/sort';
import { isLiveStatus } from './logic/status';
import { MeetingsTable } from './meetings-table';
import { MeetingsFilters } from './meetings-filters';
import { MeetingsHeader } from './meetings-header';
import { MeetingsLoadError, MeetingsLoading, NoMeetings } from './meetings-states';
import { MeetingsPaging } from './meetings-paging';
import { SelectionBar } from './selection-bar';
import { useMinuteClock } from './use-now';

// The confirmation's code (the toolkit's modal and its scroll lock) loads when a deletion is first asked for.
const DeleteDialog = lazy(() => import('./delete-dialog').then((m) => ({ default: m.DeleteDialog })));

const ACTIVE_POLL_MS = 10_000;

/** Whether the signed-in page may read: the profile is known and there is a token and a workspace. */
function useReadsReady(): { orgId: string | null; ready: boolean } {
  const orgId = useAuthStore((s) => s.orgId);
  const ready = useAuthStore((s) => s.bootstrapped && s.accessToken !== null && s.orgId !== null);
  return { orgId, ready };
}

/** Records the live meeting page-wide while this screen shows (its poll is faster than the frame's). */
function useActiveSessionRecorder(orgId: string | null, ready: boolean, fallbackTitle: string) {
  const { data } = useQuery({ ...activeSessionOptions(orgId, ACTIVE_POLL_MS), enabled: ready });
  const active = data?.active;
  const id = active && typeof active.calendarEventId === 'string' ? active.calendarEventId : null;
  const title = active?.meetingTitle;
  useEffect(() => {
    if (id) setActiveSession(id, typeof title === 'string' && title !== '' ? title : fallbackTitle);
  }, [id, title, fallbackTitle]);
}

/**
 * What the screen does for the page around it: the window's title and the live meeting's record. Apart, so that a
 * search, which draws the screen again on each key, does not word the title and read the live meeting again.
 */
const ScreenRecords = memo(function ScreenRecords({ orgId, ready }: { orgId: string | null; ready: boolean }) {
  const t = useTranslations('history');
  const tBadge = useTranslations('liveSessionBadge');
  useDocumentTitle(t('title'));
  useActiveSessionRecorder(orgId, ready, tBadge('fallbackTitle'));
  return null;
});

/**
 * The meetings of the selected workspace: upcoming, live and past, with filters, sorting by date or name, paging,
 * deletion of past meetings, and the way into live coaching and the widget. A workspace change lands here again
 * (the route stays the same), so the screen starts afresh for the new workspace: filters, page and selection
 * belong to the list they were made on.
 */
export function MeetingsPage() {
  const orgId = useAuthStore((s) => s.orgId);
  return <MeetingsScreen key={orgId ?? ''} />;
}

function MeetingsScreen() {
  const t = useTranslations('history');
  const tBadge = useTranslations('liveSessionBadge');
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { orgId, ready } = useReadsReady();
  const now = useMinuteClock();
  // Only data, status and error are read, so a poll that brings the same rows (kept identical by the cache's
  // structural sharing) does not render this screen at all.
  const history = useQuery({ ...historyOptions(orgId), enabled: ready });

  const [status, setStatus] = useState('all');
  const [dateRange, setDateRange] = useState<DateRange>('all');
  const [search, setSearch] = useState('');
  const [sort, setSort] = useState<Sort>({ key: 'time', direction: 'desc' });
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState<number>(20);
  const [selected, setSelected] = useState<ReadonlySet<string>>(() => new Set());
  const [deleteOpen, setDeleteOpen] = useState(false);
  // Once asked for, the dialog stays mounted so that it can close with its transition.
  const [deleteAsked, setDeleteAsked] = useState(false);
  if (deleteOpen && !deleteAsked) setDeleteAsked(true);
  const widget = useWidgetOpening();

  const prepared = useMemo(() => prepareRows(history.data?.sessions), [history.data]);
  const choices = useMemo(() => statusChoices(prepared), [prepared]);
  const anyScheduled = useMemo(() => prepared.some((r) => r.row.botStatus === 'scheduled'), [prepared]);
  // The whole history is put in order once per list, sort and minute; the filters keep that order, and only the
  // page's rows are labelled with their groups. A search typed key by key narrows the last result rather than the
  // whole history.
  const ordered = useMemo(() => orderRows(prepared, sort, now), [prepared, sort, now]);
  const [filterRows] = useState(createRowFilter);
  const filtered = useMemo(
    () => filterRows(ordered, { status, dateRange, search }, now),
    [filterRows, ordered, status, dateRange, search, now],
  );
  const label = useMemo(() => groupLabeller(filtered, sort, now), [filtered, sort, now]);
  const shown = useMemo(() => pageOf(filtered, page, pageSize, label), [filtered, page, pageSize, label]);
  const pageRows = useMemo(() => shown.items.filter((i) => i.kind === 'row').map((i) => i.row), [shown]);
  const toDelete = useMemo(() => deletableIds(prepared, selected, now), [prepared, selected, now]);

  // When the list shrinks under the current page, stay on its last page.
  useEffect(() => {
    if (shown.page !== page) setPage(shown.page);
  }, [shown.page, page]);

  // An empty selection stays the same object: a new one would re-render every row on each keystroke of a search.
  // The handlers keep their identity, so that a search redraws the list and not the filters around it (the search
  // field calls its handler in a transition).
  const clearSelection = useCallback(() => setSelected((s) => (s.size === 0 ? s : new Set())), []);
  const onStatus = useCallback(
    (value: string) => {
      setStatus(value);
      clearSelection();
    },
    [clearSelection],
  );
  const onDateRange = useCallback(
    (value: DateRange) => {
      setDateRange(value);
      clearSelection();
    },
    [clearSelection],
  );
  const onSearch = useCallback(
    (value: string) => {
      setSearch(value);
      clearSelection();
    },
    [clearSelection],
  );
  const header = useMemo(() => headerCheckbox(pageRows, selected, now), [pageRows, selected, now]);
  // The header checkbox acts on the page on screen; its handler keeps its identity, so that the table's header
  // (memoised) is not drawn again by each keystroke of a search.
  const onScreen = useRef({ pageRows, now });
  useLayoutEffect(() => {
    onScreen.current = { pageRows, now };
  }, [pageRows, now]);
  const onToggleAll = useCallback(
    () => setSelected((s) => toggleAll(onScreen.current.pageRows, s, onScreen.current.now)),
    [],
  );
  const onPageSize = useCallback((size: number) => {
    setPageSize(size);
    setPage(1);
  }, []);

  const onSort = useCallback((key: SortKey) => setSort((s) => nextSort(s, key)), []);
  const onToggle = useCallback(
    (botId: string) =>
      setSelected((s) => {
        const next = new Set(s);
        if (!next.delete(botId)) next.add(botId);
        return next;
      }),
    [],
  );
  const onOpen = useCallback(
    (row: DisplayRow, analysis: boolean) => {
      const id = row.row.calendarEventId;
      if (!id) return;
      if (!analysis && isLiveStatus(row.row.botStatus)) setActiveSession(id, row.title ?? tBadge('fallbackTitle'));
      const state = { botStatus: row.row.botStatus, startAt: row.row.startAt, title: row.row.title };
      navigate(analysis ? `/live/${id}?tab=analysis` : `/live/${id}`, { state });
    },
    [navigate, tBadge],
  );
  const { open: onOpenWidget } = widget;
  const isRowSelected = useCallback((botId: string) => selected.has(botId), [selected]);
  const isRowSelectable = useCallback((row: DisplayRow) => isSelectable(row, now), [now]);

  const removal = useMutation({
    mutationFn: async (botIds: string[]) => {
      if (!authStore.getState().accessToken) throw new Error('Not authenticated');
      if (!orgId) throw new Error('No workspace');
      return deleteHistoryEntries(orgId, botIds);
    },
    onSuccess: (result) => {
      const deleted = Number(result?.deleted) || 0;
      const skipped = Number(result?.skipped) || 0;
      notifications.show(
        skipped > 0
          ? { color: 'yellow', message: t('delete.successPartial', { deleted, skipped }) }
          : { color: 'green', message: t('delete.successAll', { count: deleted }) },
      );
      clearSelection();
      setDeleteOpen(false);
    },
    onError: (error) => {
      console.warn('[history] delete failed:', error);
      notifications.show({ color: 'red', message: t('delete.error') });
    },
    onSettled: () => queryClient.invalidateQueries({ queryKey: historyOptions(orgId).queryKey }),
  });

  const confirmDelete = () => {
    // Checked again at the moment of sending: only meetings that are over, and still listed, ever leave.
    const ids = deletableIds(prepared, selected, Date.now());
    if (ids.length === 0) {
      clearSelection();
      setDeleteOpen(false);
      return;
    }
    removal.mutate(ids);
  };

  const loaded = history.status === 'success';
  const total = prepared.length;
  // The same element while the filters stay the same, so that the header (memoised) skips a search's redraw.
  const filters = useMemo(
    () =>
      loaded && total > 0 ? (
        <MeetingsFilters
          choices={choices}
          status={status}
          onStatus={onStatus}
          search={search}
          onSearch={onSearch}
          dateRange={dateRange}
          onDateRange={onDateRange}
        />
      ) : null,
    // The search is only the field's first text: the field keeps what is typed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [loaded, total, choices, status, onStatus, onSearch, dateRange, onDateRange],
  );
  const showScheduleHint = loaded && total > 0 && !anyScheduled;

  let body;
  if (history.status === 'error') {
    body = <MeetingsLoadError error={history.error} retrying={history.isFetching} onRetry={() => void history.refetch()} />;
  } else if (!loaded) {
    body = <MeetingsLoading />;
  } else if (total === 0) {
    body = <NoMeetings />;
  } else {
    body = (
      <>
        <Paper withBorder radius="md" className="halvern-meetings-card" style={{ flex: 1, minHeight: 0, overflow: 'auto', background: 'var(--halvern-surface)' }}>
          <MeetingsTable
            items={shown.items}
            sort={sort}
            onSort={onSort}
            header={header}
            onToggleAll={onToggleAll}
            isSelected={isRowSelected}
            isSelectable={isRowSelectable}
            openingId={widget.openingId}
            onOpen={onOpen}
            onOpenWidget={onOpenWidget}
            onToggle={onToggle}
          />
        </Paper>
        <MeetingsPaging
          shown={shown}
          pageSize={pageSize}
          onPage={setPage}
          onPageSize={onPageSize}
        />
      </>
    );
  }

  return (
    <Stack h="100%" gap="md" px="xl" py="lg" miw={0}>
      <ScreenRecords orgId={orgId} ready={ready} />
      <MeetingsHeader
        count={loaded ? total : null}
        showScheduleHint={showScheduleHint}
        filters={filters}
      />

      <EligibilityAlert enabled={ready} />

      {toDelete.length > 0 ? (
        <SelectionBar count={toDelete.length} onClear={clearSelection} onDelete={() => setDeleteOpen(true)} />
      ) : null}

      {body}

      {deleteAsked ? (
        <Suspense fallback={null}>
          <DeleteDialog
            opened={deleteOpen}
            count={toDelete.length}
            pending={removal.isPending}
            onCancel={() => setDeleteOpen(false)}
            onConfirm={confirmDelete}
          />
        </Suspense>
      ) : null}
    </Stack>
  );
}
