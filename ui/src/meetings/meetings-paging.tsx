import { Group, Pagination, Select, Text } from '@mantine/core';
import { memo } from 'react';
import { useTranslations } from 'use-intl';
import { PAGE_SIZES, type Page } from './logic/page';

/** The page size. Its own memoised part: a search changes the count beside it, never the choice. */
const PageSizeSelect = memo(function PageSizeSelect({
  pageSize,
  onPageSize,
}: {
  pageSize: number;
  onPageSize: (size: number) => void;
}) {
  const t = useTranslations('history');
  return (
    <Select
      size="xs"
      w={110}
      aria-label={t('pagination.pageSize')}
      data={PAGE_SIZES.map((size) => ({ value: String(size), label: t('pagination.perPage', { size }) }))}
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
        {shown.pageCount > 1 ? (
          <Pagination size="sm" total={shown.pageCount} value={shown.page} onChange={onPage} withEdges={false} />
        ) : null}
        <PageSizeSelect pageSize={pageSize} onPageSize={onPageSize} />
      </Group>
    </Group>
  );
});
