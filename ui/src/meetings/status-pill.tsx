import { Badge, Box, VisuallyHidden } from '@mantine/core';
import { useId } from 'react';
import { useTranslations } from 'use-intl';
import { DeferredTooltip, LiveDot } from '../components';
import { statusLabel, statusLook } from './logic/status';

/** The bot's state: a coloured pill with a dot that pulses while the meeting is live. */
export function StatusPill({ status, cancelledReason }: { status: unknown; cancelledReason: unknown }) {
  const t = useTranslations('history.status');
  const hintId = useId();
  const look = statusLook(status);
  const label = statusLabel(status, cancelledReason);
  const text = label.kind === 'known' ? t(label.status) : label.kind === 'turnedOff' ? t('turnedOff') : label.name;
  const turnedOff = label.kind === 'turnedOff';

  const dot = look.pulsing ? (
    <LiveDot color={look.colour} size={7} />
  ) : (
    <Box
      component="span"
      aria-hidden
      style={{
        display: 'inline-block',
        width: 7,
        height: 7,
        borderRadius: '50%',
        background: `var(--mantine-color-${look.colour}-6)`,
      }}
    />
  );
  const pill = (
    <Badge
      component="span"
      variant="light"
      color={look.colour}
      radius="xl"
      size="md"
      tt="none"
      fw={500}
      leftSection={dot}
      style={{ flex: 'none' }}
      // The reason is only in a tooltip for the eye; keyboard and screen-reader users reach it too.
      {...(turnedOff ? { tabIndex: 0, 'aria-describedby': hintId } : {})}
    >
      {text}
    </Badge>
  );
  if (!turnedOff) return pill;
  return (
    <>
      <DeferredTooltip label={t('turnedOffTooltip')} withArrow multiline maw={260}>
        {pill}
      </DeferredTooltip>
      <VisuallyHidden id={hintId}>{t('turnedOffTooltip')}</VisuallyHidden>
    </>
  );
}
