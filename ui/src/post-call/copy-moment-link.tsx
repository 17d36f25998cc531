import { VisuallyHidden } from '@mantine/core';
import { IconCheck, IconLink, IconX } from '@tabler/icons-react';
import { createContext, memo, useContext, useEffect, useRef, useState } from 'react';
import { useTranslations } from 'use-intl';
import { DeferredTooltip, loadTooltip } from '../components';
import { writeClipboardText } from '../host';
import { momentLink } from './logic/moment-link';
import classes from './post-call.module.css';

/** The meeting whose moments are linked to; without one (a view outside a meeting's page) no link is offered. */
export const MomentLinkMeeting = createContext<string | null>(null);

// The toolkit's class for text read out but not shown, on a plain element (one per transcript line).
const HIDDEN = `${VisuallyHidden.classes.root} mantine-VisuallyHidden-root`;

/** How long "Link copied" or "Couldn't copy" stays. */
const FEEDBACK_MS = 2000;
/** The pointer rests this long on the button before its tooltip shows (focus shows it at once). */
const TOOLTIP_DELAY_MS = 300;

/**
 * The tooltip of one button, drawn over the button rather than around it: it comes only once the pointer or the
 * focus has reached the button, and wrapping the button then would draw the button afresh (and lose its focus).
 */
function LinkTooltip({ label, opened }: { label: string; opened: boolean }) {
  return (
    <DeferredTooltip label={label} opened={opened}>
      <span className={classes.momentLinkTip} aria-hidden />
    </DeferredTooltip>
  );
}

/**
 * "Copy link to this moment": puts the moment's link on the clipboard through the one clipboard helper (the page's
 * clipboard when the engine allows it, else the host), and says whether that worked. Every transcript line has
 * one, and lines mount as the rail follows the playhead (each seek is a few of them): so it is a plain button
 * styled by class, and its tooltip is drawn only while the pointer rests on it or the keyboard focus is on it.
 */
export const CopyMomentLink = memo(function CopyMomentLink({ atMs, className }: { atMs: number; className?: string }) {
  const t = useTranslations('liveSession.postCall.rail');
  const meeting = useContext(MomentLinkMeeting);
  const [copy, setCopy] = useState<'idle' | 'copied' | 'failed'>('idle');
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  // Once shown, the tooltip stays drawn (closed) so that it can fade out and open again without a new load.
  const [tooltipDrawn, setTooltipDrawn] = useState(false);
  const hoverTimer = useRef<ReturnType<typeof setTimeout>>();
  const pressed = useRef(false);

  useEffect(() => {
    if (copy === 'idle') return undefined;
    const timer = setTimeout(() => setCopy('idle'), FEEDBACK_MS);
    return () => clearTimeout(timer);
  }, [copy]);
  useEffect(() => () => clearTimeout(hoverTimer.current), []);

  if (meeting === null) return null;
  const copyLink = async () => {
    try {
      await writeClipboardText(momentLink(meeting, atMs));
      setCopy('copied');
    } catch (error) {
      console.error('[review] copying a moment link failed', error);
      setCopy('failed');
    }
  };
  const drawTooltip = () => {
    void loadTooltip();
    setTooltipDrawn(true);
  };
  const label = copy === 'copied' ? t('momentLinkCopied') : copy === 'failed' ? t('copyFailed') : t('copyMomentLink');
  return (
    <>
      <button
        type="button"
        className={className ? `${classes.momentLinkButton} ${className}` : classes.momentLinkButton}
        aria-label={t('copyMomentLink')}
        data-copy-state={copy}
        onClick={(event) => {
          // The line or row around it seeks on a click; copying a link does not.
          event.stopPropagation();
          void copyLink();
        }}
        onPointerEnter={() => {
          drawTooltip();
          clearTimeout(hoverTimer.current);
          hoverTimer.current = setTimeout(() => setHovered(true), TOOLTIP_DELAY_MS);
        }}
        onPointerLeave={() => {
          clearTimeout(hoverTimer.current);
          setHovered(false);
        }}
        onPointerDown={() => {
          pressed.current = true;
        }}
        onFocus={() => {
          // Like the toolkit's tooltips: the keyboard's focus shows it, a press of the pointer does not.
          const byPointer = pressed.current;
          pressed.current = false;
          if (byPointer) return;
          drawTooltip();
          setFocused(true);
        }}
        onBlur={() => {
          pressed.current = false;
          setFocused(false);
        }}
      >
        {copy === 'copied' ? <IconCheck size={14} /> : copy === 'failed' ? <IconX size={14} /> : <IconLink size={14} />}
        {tooltipDrawn ? <LinkTooltip label={label} opened={hovered || focused} /> : null}
      </button>
      <span role="status" className={HIDDEN}>
        {copy === 'idle' ? '' : label}
      </span>
    </>
  );
});
