import { Box, Button, Group, Text, TextInput } from '@mantine/core';
import { IconCalendar, IconCheck, IconChevronDown, IconFilter, IconSearch } from '@tabler/icons-react';
import { memo, startTransition, useRef, useState } from 'react';
import { useTranslations } from 'use-intl';
import { plainMenus } from '../components';
import { DATE_RANGES, type DateRange, type StatusChoice } from './logic/filter';
import { isKnownStatus, statusLook } from './logic/status';

function useStatusName() {
  const t = useTranslations('history');
  return (value: string) => (value === 'all' ? t('filter.all') : isKnownStatus(value) ? t(`status.${value}`) : value);
}

const DATE_KEYS = { all: 'dateAll', '24h': 'date24h', '7d': 'date7d', '30d': 'date30d' } as const;

function Dot({ colour }: { colour: string }) {
  return (
    <Box
      component="span"
      aria-hidden
      style={{ width: 8, height: 8, borderRadius: '50%', background: `var(--mantine-color-${colour}-6)`, flex: 'none' }}
    />
  );
}

/**
 * The title search. The field owns what is typed and answers each key at once; the list follows in a transition,
 * which a further key interrupts, so on a big history typing never waits for the list to redraw.
 */
function SearchField({ initial, onSearch }: { initial: string; onSearch: (value: string) => void }) {
  const t = useTranslations('history.filter');
  const [text, setText] = useState(initial);
  return (
    <TextInput
      size="sm"
      w={140}
      value={text}
      onChange={(e) => {
        const value = e.currentTarget.value;
        setText(value);
        startTransition(() => onSearch(value));
      }}
      placeholder={t('searchPlaceholder')}
      aria-label={t('searchLabel')}
      leftSection={<IconSearch size={15} stroke={1.8} aria-hidden />}
    />
  );
}

/**
 * Status (with counts), title search and date range, in that order. Memoised: a search redraws the list, not the
 * filters.
 */
export const MeetingsFilters = memo(function MeetingsFilters({
  choices,
  status,
  onStatus,
  search,
  onSearch,
  dateRange,
  onDateRange,
}: {
  choices: StatusChoice[];
  status: string;
  onStatus: (value: string) => void;
  search: string;
  onSearch: (value: string) => void;
  dateRange: DateRange;
  onDateRange: (value: DateRange) => void;
}) {
  const t = useTranslations('history.filter');
  const statusName = useStatusName();
  // The two menus' code loads after the list is drawn; a press before then opens the menu when it arrives.
  const [statusOpen, setStatusOpen] = useState(false);
  const [dateOpen, setDateOpen] = useState(false);
  const statusTarget = useRef<HTMLButtonElement>(null);
  const dateTarget = useRef<HTMLButtonElement>(null);
  const { Menu: StatusMenu } = plainMenus.useMenu('meetings-status', 'menu', () => setStatusOpen(true), statusTarget);
  const { Menu: DateMenu } = plainMenus.useMenu('meetings-date', 'menu', () => setDateOpen(true), dateTarget);
  const trigger = (active: boolean) =>
    ({
      size: 'sm',
      variant: active ? 'light' : 'default',
      color: active ? 'primary' : undefined,
      rightSection: <IconChevronDown size={14} stroke={1.8} aria-hidden />,
    }) as const;

  return (
    <Group gap="xs" wrap="wrap">
      <StatusMenu opened={statusOpen} onChange={setStatusOpen} position="bottom-start" shadow="md" width={230}>
        <StatusMenu.Target>
          <Button ref={statusTarget} {...trigger(status !== 'all')} leftSection={<IconFilter size={15} stroke={1.8} aria-hidden />}>
            {t('statusTrigger')}&nbsp;{statusName(status)}
          </Button>
        </StatusMenu.Target>
        <StatusMenu.Dropdown>
          {choices.map((choice) => (
            <StatusMenu.Item
              key={choice.value}
              onClick={() => onStatus(choice.value)}
              leftSection={choice.value === 'all' ? <Dot colour="primary" /> : <Dot colour={statusLook(choice.value).colour} />}
              rightSection={
                <Group gap={6} wrap="nowrap">
                  <Text fz="xs" c="dimmed">
                    {choice.count}
                  </Text>
                  {choice.value === status ? <IconCheck size={14} stroke={2} aria-hidden /> : null}
                </Group>
              }
              aria-current={choice.value === status ? 'true' : undefined}
            >
              {statusName(choice.value)}
            </StatusMenu.Item>
          ))}
        </StatusMenu.Dropdown>
      </StatusMenu>
      <SearchField initial={search} onSearch={onSearch} />
      <DateMenu opened={dateOpen} onChange={setDateOpen} position="bottom-start" shadow="md" width={200}>
        <DateMenu.Target>
          <Button ref={dateTarget} {...trigger(dateRange !== 'all')} leftSection={<IconCalendar size={15} stroke={1.8} aria-hidden />}>
            {t('dateTrigger')}&nbsp;{t(DATE_KEYS[dateRange])}
          </Button>
        </DateMenu.Target>
        <DateMenu.Dropdown>
          {DATE_RANGES.map((range) => (
            <DateMenu.Item
              key={range}
              onClick={() => onDateRange(range)}
              rightSection={range === dateRange ? <IconCheck size={14} stroke={2} aria-hidden /> : null}
              aria-current={range === dateRange ? 'true' : undefined}
            >
              {t(DATE_KEYS[range])}
            </DateMenu.Item>
          ))}
        </DateMenu.Dropdown>
      </DateMenu>
    </Group>
  );
});
