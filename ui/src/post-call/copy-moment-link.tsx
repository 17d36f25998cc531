import { ActionIcon, VisuallyHidden } from '@mantine/core';
import { IconCheck, IconLink, IconX } from '@tabler/icons-react';
import { createContext, memo, useContext, useEffect, useState } from 'react';
import { useTranslations } from 'use-intl';
import { DeferredTooltip } from '../components';
import { writeClipboardText } from '../host';
import { momentLink } from './logic/moment-link';

/** The meeting whose moments are linked to; without one (a view outside a meeting's page) no link is offered. */
export const MomentLinkMeeting = createContext<string | null>(null);

/** How long "Link copied" or "Couldn't copy" stays. */
const FEEDBACK_MS = 2000;

/**
 * "Copy link to this moment": puts the moment's link on the clipboard through the one clipboard helper (the page's
 * clipboard when the engine allows it, else the host), and says whether that worked. Memoised: every transcript
 * row has one, and the rail's list redraws on each scroll step as the playing line is followed.
 */
export const CopyMomentLink = memo(function CopyMomentLink({ atMs, className }: { atMs: number; className?: string }) {
  const t = useTranslations('liveSession.postCall.rail');
  const meeting = useContext(MomentLinkMeeting);
  const [copy, setCopy] = useState<'idle' | 'copied' | 'failed'>('idle');

  useEffect(() => {
    if (copy === 'idle') return undefined;
    const timer = setTimeout(() => setCopy('idle'), FEEDBACK_MS);
    return () => clearTimeout(timer);
  }, [copy]);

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
  const label = copy === 'copied' ? t('momentLinkCopied') : copy === 'failed' ? t('copyFailed') : t('copyMomentLink');
  return (
    <>
      <DeferredTooltip label={label} openDelay={300}>
        <ActionIcon
          className={className}
          size="sm"
          variant="subtle"
          color={copy === 'failed' ? 'red' : 'gray'}
          aria-label={t('copyMomentLink')}
          data-copy-state={copy}
          onClick={(event) => {
            // The line or row around it seeks on a click; copying a link does not.
            event.stopPropagation();
            void copyLink();
          }}
        >
          {copy === 'copied' ? <IconCheck size={14} /> : copy === 'failed' ? <IconX size={14} /> : <IconLink size={14} />}
        </ActionIcon>
      </DeferredTooltip>
      <VisuallyHidden role="status">{copy === 'idle' ? '' : label}</VisuallyHidden>
    </>
  );
});
