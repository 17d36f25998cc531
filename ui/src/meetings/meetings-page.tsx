import {
  ActionIcon,
  Box,
  Button,
  Center,
  Group,
  Loader,
  Pagination,
  Paper,
  Popover,
  Select,
  Stack,
  Text,
  ThemeIcon,
  Title,
} from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { IconAlertTriangle, IconBroadcast, IconCalendarEvent, IconInfoCircle, IconTrash, IconWifiOff } from '@tabler/icons-react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { lazy, Suspense, useCallback, useDeferredValue, useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { activeSessionOptions, deleteHistoryEntries, historyOptions, isNetworkFailure } from '../api';
import { authStore, useAuthStore } from '../session';
import { EmptyState, setActiveSession, useDocumentTitle, useWidgetOpening } from '../components';
import { EligibilityAlert } from './eligibility-alert';
import { type DateRange, filterRows, statusChoices } from './logic/filter';
import { PAGE_SIZES, pageOf } from './logic/page';
import { prepareRows } from './logic/rows';
import { deletableIds, headerCheckbox, isSelectable, toggleAll } from './logic/selection';
import { type DisplayRow, nextSort, type Sort, sortAndGroup, type SortKey } from './logic/sort';
import { isLiveStatus } from './logic/status';
import { MeetingsTable } from './meetings-table';
import { MeetingsFilters } from './meetings-filters';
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

function NoUpcomingHint() {
  const t = useTranslations('history.noUpcoming');
  const [opened, setOpened] = useState(false);
  return (
    <Popover opened={opened} onChange={setOpened} width={300} position="bottom-start" withArrow shadow="md">
      <Popover.Target>
        <ActionIcon
          variant="subtle"
          color="gray"
          size="sm"
          aria-label={t('label')}
          onMouseEnter={() => setOpened(true)}
          onMouseLeave={() => setOpened(false)}
          onFocus={() => setOpened(true)}
          onBlur={() => setOpened(false)}
        >
          <IconInfoCircle size={16} stroke={1.7} />
        </ActionIcon>
      </Popover.Target>
      <Popover.Dropdown style={{ pointerEvents: 'none' }}>
        <Text fz="sm" fw={600} mb={4}>
          {t('title')}
        </Text>
        <Text fz="xs" c="dimmed" lh={1.5}>
          {t('subtext')}
        </Text>
      </Popover.Dropdown>
    </Popover>
  );
}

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
  useDocumentTitle(t('title'));

  useActiveSessionRecorder(orgId, ready, tBadge('fallbackTitle'));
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

  // Typing stays responsive on a large history: the list catches up with the search text a moment later.
  const deferredSearch = useDeferredValue(search);

  const prepared = useMemo(() => prepareRows(history.data?.sessions), [history.data]);
  const choices = useMemo(() => statusChoices(prepared), [prepared]);
  const filtered = useMemo(
    () => filterRows(prepared, { status, dateRange, search: deferredSearch }, now),
    [prepared, status, dateRange, deferredSearch, now],
  );
  const sorted = useMemo(() => sortAndGroup(filtered, sort, now), [filtered, sort, now]);
  const shown = useMemo(() => pageOf(sorted, page, pageSize), [sorted, page, pageSize]);
  const pageRows = useMemo(() => shown.items.filter((i) => i.kind === 'row').map((i) => i.row), [shown]);
  const toDelete = useMemo(() => deletableIds(prepared, selected, now), [prepared, selected, now]);

  // When the list shrinks under the current page, stay on its last page.
  useEffect(() => {
    if (shown.page !== page) setPage(shown.page);
  }, [shown.page, page]);

  // An empty selection stays the same object: a new one would re-render every row on each keystroke of a search.
  const clearSelection = () => setSelected((s) => (s.size === 0 ? s : new Set()));
  const onStatus = (value: string) => {
    setStatus(value);
    clearSelection();
  };
  const onDateRange = (value: DateRange) => {
    setDateRange(value);
    clearSelection();
  };
  const onSearch = (value: string) => {
    setSearch(value);
    clearSelection();
  };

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
  const showScheduleHint = loaded && total > 0 && !prepared.some((r) => r.row.botStatus === 'scheduled');

  let body;
  if (history.status === 'error') {
    // In the user's words, with what to do; the failure's technical text went to the error report already.
    const offline = isNetworkFailure(history.error);
    body = (
      <Center py={60}>
        <EmptyState
          icon={offline ? <IconWifiOff size={28} stroke={1.5} /> : <IconAlertTriangle size={28} stroke={1.5} />}
          title={<span role="alert">{t('loadError')}</span>}
          action={
            <Button variant="default" onClick={() => void history.refetch()} loading={history.isFetching}>
              {t('retry')}
            </Button>
          }
        >
          {offline ? t('loadErrorOffline') : t('loadErrorService')}
        </EmptyState>
      </Center>
    );
  } else if (!loaded) {
    body = (
      <Center py={80}>
        <Loader color="teal" aria-label={t('loading')} />
      </Center>
    );
  } else if (total === 0) {
    body = (
      <Center py={60}>
        <EmptyState icon={<IconCalendarEvent size={28} stroke={1.5} />} title={t('emptyHeading')}>
          {t('emptySubtext')}
        </EmptyState>
      </Center>
    );
  } else {
    body = (
      <>
        <Paper withBorder radius="md" className="halvern-meetings-card" style={{ flex: 1, minHeight: 0, overflow: 'auto', background: 'var(--halvern-surface)' }}>
          <MeetingsTable
            items={shown.items}
            sort={sort}
            onSort={onSort}
            header={headerCheckbox(pageRows, selected, now)}
            onToggleAll={() => setSelected((s) => toggleAll(pageRows, s, now))}
            isSelected={isRowSelected}
            isSelectable={isRowSelectable}
            openingId={widget.openingId}
            onOpen={onOpen}
            onOpenWidget={onOpenWidget}
            onToggle={onToggle}
          />
        </Paper>
        <Group justify="space-between" gap="sm" wrap="wrap">
          <Text fz="sm" c="dimmed" aria-live="polite">
            {shown.total === 0
              ? t('pagination.noResults')
              : t('pagination.showing', { start: shown.start, end: shown.end, total: shown.total })}
          </Text>
          <Group gap="sm" wrap="nowrap">
            {shown.pageCount > 1 ? (
              <Pagination size="sm" total={shown.pageCount} value={shown.page} onChange={setPage} withEdges={false} />
            ) : null}
            <Select
              size="xs"
              w={110}
              aria-label={t('pagination.pageSize')}
              data={PAGE_SIZES.map((size) => ({ value: String(size), label: t('pagination.perPage', { size }) }))}
              value={String(pageSize)}
              onChange={(value) => {
                if (!value) return;
                setPageSize(Number(value));
                setPage(1);
              }}
              allowDeselect={false}
              comboboxProps={{ withinPortal: true }}
            />
          </Group>
        </Group>
      </>
    );
  }

  return (
    <Stack h="100%" gap="md" px="xl" py="lg" miw={0}>
      <Group justify="space-between" align="flex-end" gap="md" wrap="wrap">
        <Box miw={0}>
          <Group gap="sm" wrap="nowrap" align="center">
            <ThemeIcon color="teal" variant="light" radius="md" size={32}>
              <IconBroadcast size={18} stroke={1.8} aria-hidden />
            </ThemeIcon>
            <Title order={1} fz={24}>
              {t('title')}
            </Title>
            {loaded ? (
              <Text fz="sm" c="dimmed">
                {t('totalCount', { count: total })}
              </Text>
            ) : null}
            {showScheduleHint ? <NoUpcomingHint /> : null}
          </Group>
          <Text fz="sm" c="dimmed" mt={4}>
            {t('subtitle')}
          </Text>
        </Box>
        {loaded && total > 0 ? (
          <MeetingsFilters
            choices={choices}
            status={status}
            onStatus={onStatus}
            search={search}
            onSearch={onSearch}
            dateRange={dateRange}
            onDateRange={onDateRange}
          />
        ) : null}
      </Group>

      <EligibilityAlert enabled={ready} />

      {toDelete.length > 0 ? (
        <Paper withBorder radius="md" px="md" py={8}>
          <Group justify="space-between" gap="sm">
            <Text fz="sm" fw={500}>
              {t('delete.selected', { count: toDelete.length })}
            </Text>
            <Group gap="xs">
              <Button size="xs" variant="subtle" color="gray" onClick={clearSelection}>
                {t('delete.clear')}
              </Button>
              <Button
                size="xs"
                color="red"
                leftSection={<IconTrash size={14} stroke={1.8} aria-hidden />}
                onClick={() => setDeleteOpen(true)}
              >
                {t('delete.action')}
              </Button>
            </Group>
          </Group>
        </Paper>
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
