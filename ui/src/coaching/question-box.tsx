import { ActionIcon, Group, Textarea } from '@mantine/core';
import { useMergedRef } from '@mantine/hooks';
import { IconArrowUp } from '@tabler/icons-react';
import { forwardRef, useRef, type KeyboardEvent } from 'react';
import { useTranslations } from 'use-intl';

/** The longest question the box takes; pasted text beyond it is cut off. */
export const MAX_QUESTION_LENGTH = 2000;

export interface QuestionBoxProps {
  value: string;
  onChange: (value: string) => void;
  onSend: (text: string) => void;
  /** A question is on its way: the box stays open for the next one, only sending waits. */
  sendHeld?: boolean;
  /** The surface's own words for the box. */
  placeholder: string;
  ariaLabel: string;
  submitAria: string;
}

/**
 * A question to the coach: grows from one to four lines, Enter sends, Shift+Enter starts a new line. Shared by
 * the live dock and the post-call tab. Typing never waits for an answer; only sending does, and the box keeps the
 * focus across a send (also one by the button).
 */
export const QuestionBox = forwardRef<HTMLTextAreaElement, QuestionBoxProps>(function QuestionBox(
  { value, onChange, onSend, sendHeld = false, placeholder, ariaLabel, submitAria },
  ref,
) {
  const own = useRef<HTMLTextAreaElement>(null);
  const textarea = useMergedRef(own, ref);
  const blank = value.trim() === '';
  const send = () => {
    if (sendHeld || blank) return;
    onSend(value.trim());
    own.current?.focus();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      send();
    }
  };
  return (
    <Group gap="xs" align="flex-end" wrap="nowrap">
      <Textarea
        ref={textarea}
        flex={1}
        size="sm"
        autosize
        minRows={1}
        maxRows={4}
        value={value}
        placeholder={placeholder}
        aria-label={ariaLabel}
        onChange={(event) => onChange(event.currentTarget.value.slice(0, MAX_QUESTION_LENGTH))}
        onKeyDown={onKeyDown}
      />
      <ActionIcon
        size={34}
        radius="md"
        color="teal"
        variant="filled"
        aria-label={submitAria}
        disabled={sendHeld || blank}
        onClick={send}
      >
        <IconArrowUp size={18} stroke={2} />
      </ActionIcon>
    </Group>
  );
});

/** The dock's words for the box. */
export function useDockBoxTexts() {
  const t = useTranslations('liveSession.ask');
  return { placeholder: t('placeholder'), ariaLabel: t('ariaLabel'), submitAria: t('submitAria') };
}
