import { ActionIcon } from '@mantine/core';
import { useClipboard } from '@mantine/hooks';
import { IconCheck, IconCopy } from '@tabler/icons-react';
import { DeferredTooltip } from '../../components';

/** Copies a text; says "Copied" for two seconds afterwards. The labels come from the caller's catalog. */
export function CopyTextButton({ text, copyLabel, copiedLabel }: { text: string; copyLabel: string; copiedLabel: string }) {
  const clipboard = useClipboard({ timeout: 2000 });
  const label = clipboard.copied ? copiedLabel : copyLabel;
  return (
    <DeferredTooltip label={label} withArrow position="top">
      <ActionIcon
        variant="subtle"
        size="sm"
        color={clipboard.copied ? 'teal' : 'gray'}
        aria-label={label}
        onClick={(event) => {
          event.stopPropagation();
          clipboard.copy(text);
        }}
      >
        {clipboard.copied ? <IconCheck size={14} stroke={1.8} /> : <IconCopy size={14} stroke={1.6} />}
      </ActionIcon>
    </DeferredTooltip>
  );
}
