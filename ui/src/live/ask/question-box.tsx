import { ActionIcon, Group, Textarea } from '@mantine/core';
import { IconArrowUp } from '@tabler/icons-react';
import { forwardRef, type KeyboardEvent } from 'react';
import { useTranslations } from 'use-intl';

/** The longest question the box takes; pasted text beyond it is cut off. */
export const MAX_QUESTION_LENGTH = 2000;

export interface QuestionBoxProps {
  value: string;
  onChange: (value: string) => void;
  onSend: (text: string) => void;
  disabled?: boolean;
  /** The surface's own words for the box. */
  placeholder: string;
  ariaLabel: string;
  submitAria: string;
}

/**
 * A question to the coach: grows from one to four lines, Enter sends, Shift+Enter starts a new line. Shared by
 * the live dock and the post-call tab.
 */
export const QuestionBox = forwardRef<HTMLTextAreaElement, QuestionBoxProps>(function QuestionBox(
  { value, onChange, onSend, disabled = false, placeholder, ariaLabel, submitAria },
  ref,
) {
  const blank = value.trim() === '';
  const send = () => {
    if (disabled || blank) return;
    onSend(value.trim());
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
        ref={ref}
        flex={1}
        size="sm"
        autosize
        minRows={1}
        maxRows={4}
        value={value}
        disabled={disabled}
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
        disabled={disabled || blank}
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
