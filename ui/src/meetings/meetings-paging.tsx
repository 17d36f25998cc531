import { ComboboxChevron, Group, InputBase, Pagination, Text } from '@mantine/core';
import { memo, useRef, type KeyboardEvent } from 'react';
import { useTranslations } from 'use-intl';
import { PAGE_SIZES, type Page } from './logic/page';
import { meetingsPopups } from './popups';

// The keys that open a closed select from its field.
const OPENING_KEYS = new Set(['ArrowDown', 'ArrowUp', 'Enter', 'NumpadEnter', 'Space']);

/**
 * The page size: the toolkit's select once its code is here (it loads after the list is drawn). Until then the same
 * field without its list, announced as opening one; a press or an opening key on it opens the list when the code
 * arrives, as if the real field had been pressed. Memoised: a search changes the count beside it, never the choice.
 */
const PageSizeSelect = memo(function PageSizeSelect({
  pageSize,
  onPageSize,
}: {
  pageSize: number;
  onPageSize: (size: number) => void;
}) {
  const t = useTranslations('history');
  const field = useRef<HTMLInputElement>(null);
  const kit = meetingsPopups.use(
    'page-size',
    () => {
      field.current?.focus({ preventScroll: true });
      field.current?.click();
    },
    field,
  );
  const data = PAGE_SIZES.map((size) => ({ value: String(size), label: t('pagination.perPage', { size }) }));
  const common = { ref: field, size: 'xs', w: 110, 'aria-label': t('pagination.pageSize') } as const;
  if (!kit) {
    return (
      <InputBase
        {...common}
        readOnly
        pointer
        value={t('pagination.perPage', { size: pageSize })}
        rightSection={<ComboboxChevron size="xs" />}
        rightSectionPointerEvents="none"
        aria-haspopup="listbox"
        autoComplete="off"
        onClick={() => meetingsPopups.openWhenLoaded('page-size')}
        onKeyDown={(event: KeyboardEvent<HTMLInputElement>) => {
          if (!OPENING_KEYS.has(event.nativeEvent.code)) return;
          event.preventDefault();
          meetingsPopups.openWhenLoaded('page-size');
        }}
      />
    );
  }
  return (
    <kit.Select
      {...common}
      data={data}
      value={String(pageSize)}
      onChange={(value) => {
        if (value) onPageSize(Number(value));
      }}
      allowDeselect={false}
      comboboxProps={{ withinPortal: true }}
    />
  );
});

/**
 * The page buttons. Memoised: a search changes how many meetings are shown far more often than how many pages
 * there are, and the buttons are a dozen toolkit components to draw again.
 */
const PageButtons = memo(function PageButtons({
  pageCount,
  page,
  onPage,
}: {
  pageCount: number;
  page: number;
  onPage: (page: number) => void;
}) {
  return <Pagination size="sm" total={pageCount} value={page} onChange={onPage} withEdges={false} />;
});

/**
 * Below the list: which meetings of how many are shown, the page buttons when there is more than one page, and the
 * page size.
 */
export const MeetingsPaging = memo(function MeetingsPaging({
  shown,
  pageSize,
  onPage,
  onPageSize,
}: {
  shown: Page;
  pageSize: number;
  onPage: (page: number) => void;
  onPageSize: (size: number) => void;
}) {
  const t = useTranslations('history');
  return (
    <Group justify="space-between" gap="sm" wrap="wrap">
      <Text fz="sm" c="dimmed" aria-live="polite">
        {shown.total === 0
          ? t('pagination.noResults')
          : t('pagination.showing', { start: shown.start, end: shown.end, total: shown.total })}
      </Text>
      <Group gap="sm" wrap="nowrap">
        {shown.pageCount > 1 ? <PageButtons pageCount={shown.pageCount} page={shown.page} onPage={onPage} /> : null}
        <PageSizeSelect pageSize={pageSize} onPageSize={onPageSize} />
      </Group>
    </Group>
  );
});
