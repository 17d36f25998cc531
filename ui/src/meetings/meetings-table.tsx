import { Badge, Button, Group, Loader, Table, Text, UnstyledButton } from '@mantine/core';
import { IconChevronDown, IconChevronUp, IconExternalLink, IconSelector } from '@tabler/icons-react';
import { type CSSProperties, Fragment, memo, type ReactNode, useCallback, useLayoutEffect, useRef } from 'react';
import { useTranslations } from 'use-intl';
import { avatarColour, avatarLetter } from './logic/avatar';
import { formatDate, formatGroupDay, formatTime } from './logic/format';
import { assignLines, type Lines, NO_LINES } from './logic/lines';
import type { PageItem } from './logic/page';
import type { HeaderCheckbox } from './logic/selection';
import type { DisplayRow, GroupLabel, Sort, SortKey } from './logic/sort';
import { isLiveStatus, statusLook } from './logic/status';
import classes from './meetings-table.module.css';
import { PlatformSource } from './platform-source';
import { StatusPill } from './status-pill';
import { DeferredTooltip, SteppedLoader } from '../components';

/*
 * Every new page of a search mounts its rows afresh, so a row is drawn as plain elements: the toolkit's own class
 * names where its stylesheet draws the part (table line and cell, badge, button), and ours for what the toolkit would
 * set per element (sizes, colours) and for the checkbox. A toolkit component per part costs several times as much to
 * mount.
 */
const ROW = `${Table.classes.tr} mantine-Table-tr`;
const CELL = `${Table.classes.td} mantine-Table-td`;
const BADGE = `${Badge.classes.root} mantine-Badge-root`;
const BADGE_LABEL = `${Badge.classes.label} mantine-Badge-label`;
const BUTTON = `mantine-focus-auto ${Button.classes.root} mantine-Button-root ${UnstyledButton.classes.root} mantine-UnstyledButton-root ${classes.button}`;
const BUTTON_INNER = `${Button.classes.inner} mantine-Button-inner`;
const BUTTON_LABEL = `${Button.classes.label} mantine-Button-label`;
const BUTTON_SECTION = `${Button.classes.section} mantine-Button-section`;
const BUTTON_LOADER = `${Button.classes.loader} mantine-Button-loader ${classes.buttonLoader}`;
const LOADER = `${Loader.classes.root} mantine-Loader-root`;
const WIDGET_ICON = <IconExternalLink size={14} stroke={1.8} aria-hidden />;
const TICK = (
  <svg viewBox="0 0 10 7" fill="none" aria-hidden className={classes.checkboxIcon}>
    <path
      d="M4 4.586L1.707 2.293A1 1 0 1 0 .293 3.707l3 3a.997.997 0 0 0 1.414 0l5-5A1 1 0 1 0 8.293.293L4 4.586z"
      fill="currentColor"
      fillRule="evenodd"
      clipRule="evenodd"
    />
  </svg>
);

// The toolkit's bar for a checkbox that is neither checked nor clear.
const DASH = (
  <svg viewBox="0 0 32 6" fill="none" aria-hidden className={classes.checkboxIcon}>
    <rect width="32" height="6" fill="currentColor" rx="3" />
  </svg>
);

/**
 * A native checkbox drawn as the toolkit's extra-small one. Rows mount one each, and the header's keeps the
 * toolkit's checkbox code out of the list's start.
 */
function PlainCheckbox({
  checked,
  indeterminate = false,
  disabled,
  onChange,
  label,
}: {
  checked: boolean;
  indeterminate?: boolean;
  disabled: boolean;
  onChange: () => void;
  label: string;
}) {
  // "Some of the page": only a script can put a native checkbox in that state (read out as "mixed").
  const mixed = useCallback(
    (input: HTMLInputElement | null) => {
      if (input) input.indeterminate = indeterminate;
    },
    [indeterminate],
  );
  return (
    <div className={classes.checkbox}>
      <input
        ref={mixed}
        type="checkbox"
        className={`mantine-focus-auto ${classes.checkboxInput}`}
        checked={checked}
        disabled={disabled}
        onChange={onChange}
        aria-label={label}
      />
      {indeterminate ? DASH : checked ? TICK : null}
    </div>
  );
}

/** The attributes the toolkit's striped, hover-highlighted table gives each of its lines. */
const ROW_ATTRIBUTES = { 'data-with-row-border': true, 'data-striped': 'odd', 'data-hover': true } as const;

export interface RowActions {
  /** Open the live page (or its analysis tab) for the row. */
  onOpen: (row: DisplayRow, analysis: boolean) => void;
  onOpenWidget: (calendarEventId: string) => void;
  onToggle: (botId: string) => void;
}

function GroupHeading({ label }: { label: GroupLabel }) {
  const t = useTranslations('history.grouping');
  const text =
    label.kind === 'today'
      ? t('today')
      : label.kind === 'tomorrow'
        ? t('tomorrow')
        : label.kind === 'yesterday'
          ? t('yesterday')
          : label.kind === 'past'
            ? t('pastSection')
            : formatGroupDay(label.startMs);
  return (
    <tr className={`${ROW} ${classes.heading}`} {...ROW_ATTRIBUTES}>
      <td className={CELL} colSpan={6}>
        <p className={classes.headingText}>{text}</p>
      </td>
    </tr>
  );
}

function SortHeader({
  label,
  column,
  sort,
  onSort,
}: {
  label: string;
  column: SortKey;
  sort: Sort;
  onSort: (key: SortKey) => void;
}) {
  const t = useTranslations('history.columns');
  const active = sort.key === column;
  // Sorting by name always reads as ascending, whatever direction the time sort had.
  const ascending = column === 'name' || sort.direction === 'asc';
  const Icon = !active ? IconSelector : ascending ? IconChevronUp : IconChevronDown;
  return (
    <Table.Th aria-sort={active ? (ascending ? 'ascending' : 'descending') : 'none'}>
      <DeferredTooltip label={t('clickToSort')} withArrow openDelay={300}>
        <UnstyledButton className={classes.sortButton} onClick={() => onSort(column)}>
          <Group gap={4} wrap="nowrap">
            <span>{label}</span>
            <Icon size={14} stroke={1.8} aria-hidden style={{ opacity: active ? 1 : 0.45 }} />
          </Group>
        </UnstyledButton>
      </DeferredTooltip>
    </Table.Th>
  );
}

/** The column headings. Memoised: a search changes the rows under them, seldom the header checkbox or the sort. */
const TableHead = memo(function TableHead({
  sort,
  onSort,
  checked,
  indeterminate,
  disabled,
  onToggleAll,
}: {
  sort: Sort;
  onSort: (key: SortKey) => void;
  checked: boolean;
  indeterminate: boolean;
  disabled: boolean;
  onToggleAll: () => void;
}) {
  const t = useTranslations('history');
  return (
    <Table.Thead>
      <Table.Tr>
        <Table.Th w={40}>
          <PlainCheckbox
            checked={checked}
            indeterminate={indeterminate}
            disabled={disabled}
            onChange={onToggleAll}
            label={t('columns.selectPage')}
          />
        </Table.Th>
        <SortHeader label={t('columns.meeting')} column="name" sort={sort} onSort={onSort} />
        <Table.Th>{t('columns.status')}</Table.Th>
        <SortHeader label={t('columns.date')} column="time" sort={sort} onSort={onSort} />
        <Table.Th>{t('columns.source')}</Table.Th>
        <Table.Th ta="right">{t('columns.actions')}</Table.Th>
      </Table.Tr>
    </Table.Thead>
  );
});

interface RowProps extends RowActions {
  /** The key of the table line that draws the row (see `useLineKeys`). */
  line: string;
  row: DisplayRow;
  /** Upcoming, with no heading on the page naming its day: the day shows over the time. */
  withDay: boolean;
  selectable: boolean;
  selected: boolean;
  opening: boolean;
  untitled: string;
}

/**
 * Whether a row would draw the same. Each sort or search builds new display rows around the same prepared
 * meetings, so the row is compared by what it draws from (the meeting itself, kept by the cache while a poll
 * brings it unchanged, and its place), not by the wrapper's identity.
 */
function sameRowProps(a: RowProps, b: RowProps): boolean {
  for (const key of Object.keys(b) as Array<keyof RowProps>) {
    if (key !== 'row' && a[key] !== b[key]) return false;
  }
  return a.row === b.row || (a.row.row === b.row.row && a.row.section === b.row.section && a.row.title === b.row.title);
}

/**
 * One meeting. Memoised: a poll that changes nothing, a search that keeps it on the page, or a click on another row,
 * does not redraw it.
 */
const MeetingRowView = memo(function MeetingRowView({
  line,
  row,
  withDay,
  selectable,
  selected,
  opening,
  untitled,
  onOpen,
  onOpenWidget,
  onToggle,
}: RowProps) {
  const t = useTranslations('history');
  const meeting = row.row;
  const title = row.title ?? untitled;
  const look = statusLook(meeting.botStatus);
  const live = isLiveStatus(meeting.botStatus);
  const id = typeof meeting.calendarEventId === 'string' && meeting.calendarEventId !== '' ? meeting.calendarEventId : null;

  let date: ReactNode = <p className={`${classes.text} ${classes.dimmed}`}>—</p>;
  if (row.startMs !== null) {
    date =
      row.section === 'upcoming' && !withDay ? (
        <p className={classes.text}>{formatTime(row.startMs)}</p>
      ) : (
        <div>
          <p className={classes.text}>{formatDate(row.startMs)}</p>
          <p className={`${classes.textXs} ${classes.dimmed}`}>{formatTime(row.startMs)}</p>
        </div>
      );
  }

  return (
    <tr
      className={`${ROW} ${classes.row}`}
      {...ROW_ATTRIBUTES}
      data-line={line}
      data-look={look.row}
      data-selected={selected || undefined}
    >
      <td className={`${CELL} ${classes.fit} ${classes.check}`}>
        <PlainCheckbox
          checked={selected}
          disabled={!selectable}
          onChange={() => onToggle(meeting.botId)}
          label={t('columns.selectRow', { title })}
        />
      </td>
      <td className={`${CELL} ${classes.title}`}>
        <div className={classes.inline}>
          <span
            aria-hidden
            className={classes.avatar}
            style={{ '--avatar-colour': `var(--mantine-color-${avatarColour(title)}-light)`, '--avatar-text': `var(--mantine-color-${avatarColour(title)}-light-color)` } as CSSProperties}
          >
            {avatarLetter(title)}
          </span>
          <p className={`${classes.text} ${classes.name}${row.title === null ? ` ${classes.dimmed}` : ''}`} title={title}>
            {title}
          </p>
        </div>
      </td>
      <td className={`${CELL} ${classes.fit}`}>
        <div className={classes.inlineTight}>
          <StatusPill status={meeting.botStatus} cancelledReason={meeting.cancelledReason} />
          {meeting.hasRecording === true && id !== null ? (
            <button type="button" className={`${classes.recording} ${BADGE}`} onClick={() => onOpen(row, true)}>
              <span className={BADGE_LABEL}>{t('recordingAvailable')}</span>
            </button>
          ) : null}
        </div>
      </td>
      <td className={`${CELL} ${classes.fit}`}>{date}</td>
      <td className={`${CELL} ${classes.fit}`}>
        <PlatformSource platform={meeting.meetingPlatform} />
      </td>
      <td className={`${CELL} ${classes.fit}`}>
        {meeting.canView === true && id !== null ? (
          <div className={`${classes.inlineTight} ${classes.end}`}>
            <button
              type="button"
              className={`${BUTTON} mantine-active ${live ? classes.openLive : classes.viewSession}`}
              onClick={() => onOpen(row, false)}
            >
              <span className={BUTTON_INNER}>
                <span className={BUTTON_LABEL}>{live ? t('actions.openLive') : t('actions.viewSession')}</span>
              </span>
            </button>
            <DeferredTooltip label={t('actions.widgetTooltip')} withArrow>
              <button
                type="button"
                className={`${BUTTON}${opening ? '' : ' mantine-active'} ${classes.widgetButton}`}
                data-with-left-section
                data-loading={opening || undefined}
                disabled={opening}
                aria-busy={opening || undefined}
                aria-label={t('actions.widgetTooltip')}
                onClick={() => onOpenWidget(id)}
              >
                {opening ? (
                  <span className={BUTTON_LOADER} aria-hidden>
                    <SteppedLoader className={LOADER} />
                  </span>
                ) : null}
                <span className={BUTTON_INNER}>
                  <span className={BUTTON_SECTION} data-position="left">
                    {WIDGET_ICON}
                  </span>
                  <span className={BUTTON_LABEL} data-loading={opening || undefined}>
                    {t('actions.widget')}
                  </span>
                </span>
              </button>
            </DeferredTooltip>
          </div>
        ) : null}
      </td>
    </tr>
  );
}, sameRowProps);

/** Each row's id; a row the service sent without one (or twice) still gets a name of its own. */
function rowNames(rows: readonly DisplayRow[]): string[] {
  const seen = new Set<string>();
  return rows.map((row, index) => {
    const id = row.row.botId;
    const name = typeof id === 'string' && id !== '' && !seen.has(id) ? id : `#${index}`;
    seen.add(name);
    return name;
  });
}

/**
 * The key of each row's line in the table. A row that stays on the page keeps its line; a row that comes onto the
 * page takes the line of one that left, and the line is drawn over with the new meeting instead of being built
 * afresh: each key of a search on a big history brings a new page, and building twenty lines (and styling their
 * elements) cost more than everything else it did. While the keyboard focus is on a line, lines are not handed on:
 * a line handed on moves the lines after it in the table, and a line taken out and put back loses the focus (a poll
 * must leave the focus where it is), and the focused line itself must not turn into another meeting under it.
 */
function useLineKeys(names: readonly string[]): string[] {
  const committed = useRef<Lines>(NO_LINES);
  const assigned = assignLines(committed.current, names, !document.activeElement?.closest('tr[data-line]'));
  useLayoutEffect(() => {
    committed.current = assigned;
  });
  return assigned.lines.map(([, line]) => line);
}

export interface MeetingsTableProps extends RowActions {
  items: PageItem[];
  sort: Sort;
  onSort: (key: SortKey) => void;
  header: HeaderCheckbox;
  onToggleAll: () => void;
  isSelected: (botId: string) => boolean;
  isSelectable: (row: DisplayRow) => boolean;
  openingId: string | null;
}

/** The page of meetings: sticky, sortable header, group headings, one line per meeting. */
export const MeetingsTable = memo(function MeetingsTable({
  items,
  sort,
  onSort,
  header,
  onToggleAll,
  isSelected,
  isSelectable,
  openingId,
  ...actions
}: MeetingsTableProps) {
  const t = useTranslations('history');
  const untitled = t('untitledMeeting');
  const rows = items.flatMap((item) => (item.kind === 'row' ? [item.row] : []));
  const lines = useLineKeys(rowNames(rows));
  let at = 0;
  return (
    <Table striped highlightOnHover highlightOnHoverColor="var(--halvern-row-hover)" stickyHeader miw={520} verticalSpacing={8} className={classes.table}>
      <TableHead
        sort={sort}
        onSort={onSort}
        checked={header.checked}
        indeterminate={header.indeterminate}
        disabled={header.disabled}
        onToggleAll={onToggleAll}
      />
      <Table.Tbody>
        {items.length === 0 ? (
          <Table.Tr>
            <Table.Td colSpan={6}>
              <Text fz="sm" c="dimmed" ta="center" py="lg">
                {t('noMatches')}
              </Text>
            </Table.Td>
          </Table.Tr>
        ) : (
          items.map((item, index) => {
            if (item.kind === 'heading') return null;
            // A group's heading goes with the line under it: headings keyed on their own would shift with every
            // row added above them, and the lines between would be moved (losing the focus) to follow them.
            const above = items[index - 1];
            const heading = above?.kind === 'heading' ? above.row.group : null;
            const line = lines[at++];
            return (
              <Fragment key={line}>
                {heading ? <GroupHeading label={heading} /> : null}
                <MeetingRowView
                  line={line}
                  row={item.row}
                  withDay={item.withDay}
                  selectable={isSelectable(item.row)}
                  selected={isSelected(item.row.row.botId)}
                  opening={openingId !== null && openingId === item.row.row.calendarEventId}
                  untitled={untitled}
                  {...actions}
                />
              </Fragment>
            );
          })
        )}
      </Table.Tbody>
    </Table>
  );
});
