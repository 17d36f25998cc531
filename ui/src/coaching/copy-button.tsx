import { ActionIcon, VisuallyHidden } from '@mantine/core';
import { IconCheck, IconCopy, IconX } from '@tabler/icons-react';
import { useEffect, useRef, useState } from 'react';
import { DeferredTooltip } from '../components';
import { writeClipboardText } from '../host';

type CopyState = 'idle' | 'copied' | 'failed';

/**
 * Copies a text onto the desktop clipboard (the page's own API where the engine allows it, else the host) and says
 * "Copied", or that it could not copy, for two seconds afterwards. The labels come from the caller's catalog.
 */
export function CopyTextButton({
  text,
  copyLabel,
  copiedLabel,
  failedLabel,
}: {
  text: string;
  copyLabel: string;
  copiedLabel: string;
  failedLabel: string;
}) {
  const [state, setState] = useState<CopyState>('idle');
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const show = (next: CopyState) => {
    clearTimeout(timer.current);
    setState(next);
    timer.current = setTimeout(() => setState('idle'), 2000);
  };
  const copy = () => {
    writeClipboardText(text).then(
      () => show('copied'),
      (error: unknown) => {
        console.warn('[clipboard] could not copy:', error);
        show('failed');
      },
    );
  };

  const label = state === 'copied' ? copiedLabel : state === 'failed' ? failedLabel : copyLabel;
  return (
    <>
      <DeferredTooltip label={label} withArrow position="top" {...(state === 'idle' ? {} : { opened: true })}>
        <ActionIcon
          variant="subtle"
          size="sm"
          color={state === 'copied' ? 'teal' : state === 'failed' ? 'red' : 'gray'}
          aria-label={label}
          onClick={(event) => {
            event.stopPropagation();
            copy();
          }}
        >
          {state === 'copied' ? (
            <IconCheck size={14} stroke={1.8} />
          ) : state === 'failed' ? (
            <IconX size={14} stroke={1.8} />
          ) : (
            <IconCopy size={14} stroke={1.6} />
          )}
        </ActionIcon>
      </DeferredTooltip>
      {/* The result is read out too: the changed name alone is not announced while focus stays on the button. */}
      <VisuallyHidden role="status">{state === 'idle' ? '' : label}</VisuallyHidden>
    </>
  );
}
