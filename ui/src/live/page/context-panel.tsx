import { Badge, Group, Text, UnstyledButton } from '@mantine/core';
import { IconChevronDown, IconListDetails } from '@tabler/icons-react';
import { useTranslations } from 'use-intl';
import classes from './live-page.module.css';

export function isBlank(value: string | null): boolean {
  return value === null || value.trim() === '';
}

/** How many of the call type and the methodology are still empty (0 to 2). */
export function unsetCount(callType: string | null, methodology: string | null): number {
  return Number(isBlank(callType)) + Number(isBlank(methodology));
}

export function scoreColor(score: number): string {
  return score >= 70 ? 'teal' : score >= 40 ? 'yellow' : 'red';
}

/** The top bar's switch for the context panel. */
export function ContextChip({
  open,
  onToggle,
  callType,
  methodology,
}: {
  open: boolean;
  onToggle: () => void;
  callType: string | null;
  methodology: string | null;
}) {
  const t = useTranslations('liveSession.context');
  const unset = unsetCount(callType, methodology);
  return (
    <UnstyledButton
      onClick={onToggle}
      aria-label={t('toggleAria')}
      aria-expanded={open}
      px={8}
      py={4}
      style={{ borderRadius: 6, border: '1px solid var(--mantine-color-default-border)' }}
    >
      <Group gap={6} wrap="nowrap">
        <IconListDetails size={14} stroke={1.6} />
        <Text fz="label" className={`${classes.largeOnly} ${classes.chipLabel}`} data-context-chip-label>
          {t('title')}
        </Text>
        {unset > 0 ? (
          <Badge size="xs" color="yellow" variant="light" className={classes.warn}>
            {t('unsetBadge', { count: unset })}
          </Badge>
        ) : null}
        <IconChevronDown
          size={14}
          style={{ transform: open ? 'rotate(180deg)' : undefined, transition: 'transform 150ms ease' }}
        />
      </Group>
    </UnstyledButton>
  );
}
