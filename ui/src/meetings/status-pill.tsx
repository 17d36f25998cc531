import { Badge, VisuallyHidden } from '@mantine/core';
import { forwardRef, type HTMLAttributes, useId } from 'react';
import { useTranslations } from 'use-intl';
import { DeferredTooltip, LiveDot } from '../components';
import { statusLabel, statusLook } from './logic/status';
import classes from './meetings-table.module.css';

// The toolkit badge's own class names: a pill is drawn as the toolkit's light badge, as plain elements (every new
// page of a search mounts twenty of them), with its sizes and colours from our stylesheet.
const ROOT = `${Badge.classes.root} mantine-Badge-root ${classes.pill}`;
const SECTION = `${Badge.classes.section} mantine-Badge-section`;
const LABEL = `${Badge.classes.label} mantine-Badge-label`;
const HIDDEN = `${VisuallyHidden.classes.root} mantine-VisuallyHidden-root`;

/** The bot's state: a coloured pill with a dot that pulses while the meeting is live. */
export function StatusPill({ status, cancelledReason }: { status: unknown; cancelledReason: unknown }) {
  const t = useTranslations('history.status');
  const look = statusLook(status);
  const label = statusLabel(status, cancelledReason);
  const text = label.kind === 'known' ? t(label.status) : label.kind === 'turnedOff' ? t('turnedOff') : label.name;
  if (label.kind === 'turnedOff') return <TurnedOffPill colour={look.colour} text={text} hint={t('turnedOffTooltip')} />;
  return <Pill colour={look.colour} pulsing={look.pulsing} text={text} />;
}

interface PillProps extends HTMLAttributes<HTMLSpanElement> {
  colour: string;
  pulsing: boolean;
  text: string;
}

/** The pill itself; the turned-off one also takes the tooltip's ref and handlers, and its focus stop. */
const Pill = forwardRef<HTMLSpanElement, PillProps>(function Pill({ colour, pulsing, text, ...rest }, ref) {
  return (
    <span ref={ref} className={ROOT} data-colour={colour} data-with-left-section {...rest}>
      <span className={SECTION} data-position="left">
        {pulsing ? <LiveDot color={colour} size={7} /> : <span aria-hidden className={classes.dot} />}
      </span>
      <span className={LABEL}>{text}</span>
    </span>
  );
});

/** "Turned off" says why only in a tooltip for the eye; keyboard and screen-reader users reach the reason too. */
function TurnedOffPill({ colour, text, hint }: { colour: string; text: string; hint: string }) {
  const hintId = useId();
  return (
    <>
      <DeferredTooltip label={hint} withArrow multiline maw={260}>
        <Pill colour={colour} pulsing={false} text={text} tabIndex={0} aria-describedby={hintId} />
      </DeferredTooltip>
      <span id={hintId} className={HIDDEN}>
        {hint}
      </span>
    </>
  );
}
