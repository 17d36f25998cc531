import { Avatar, Box, Group, Loader, Paper, Text } from '@mantine/core';
import { useLocale, useTranslations } from 'use-intl';
import { usePulse } from '../components';
import { CopyTextButton } from './copy-button';
import { cleanAnswer } from './logic/answer-text';
import { messageTime } from './logic/message-time';
import classes from './ask.module.css';
import { MarkdownView } from './markdown-view';

export const COACH_AVATAR = '/assets/orin.png';

export interface MessageViewProps {
  role: 'user' | 'assistant';
  content: string;
  streaming?: boolean;
  createdAt?: string | null;
}

/** The block cursor after an answer that is still being written; it blinks on the page's slow pulse clock. */
function StreamingCaret() {
  const ref = usePulse<HTMLSpanElement>();
  return <span ref={ref} className={classes.caret} aria-hidden />;
}

function Footer({ text, time, align }: { text: string; time: string; align: 'flex-start' | 'flex-end' }) {
  const t = useTranslations('liveSession.message');
  return (
    <Group gap={4} justify={align} mt={2}>
      {time ? (
        <Text fz="micro" c="dimmed">
          {time}
        </Text>
      ) : null}
      {text ? <CopyTextButton text={text} copyLabel={t('copy')} copiedLabel={t('copied')} failedLabel={t('copyFailed')} /> : null}
    </Group>
  );
}

/** One question or answer of a conversation with the coach. */
export function MessageView({ role, content, streaming = false, createdAt }: MessageViewProps) {
  const t = useTranslations('liveSession.message');
  const locale = useLocale();
  const time = messageTime(createdAt, locale);

  if (role === 'user') {
    return (
      <Box style={{ display: 'flex', flexDirection: 'column', alignItems: 'flex-end' }} aria-label={t('question')} role="group">
        <Paper px="sm" py={6} radius="md" maw="90%" bg="var(--mantine-color-primary-light)">
          <MarkdownView content={content} size="sm" />
        </Paper>
        <Footer text={content} time={time} align="flex-end" />
      </Box>
    );
  }

  const text = cleanAnswer(content);
  return (
    <Box>
      <Group gap="xs" mb={4} wrap="nowrap">
        <Avatar src={COACH_AVATAR} size={36} radius="xl" alt="">
          {t('coachName').charAt(0)}
        </Avatar>
        <Text fz="sm" fw={600}>
          {t('coachName')}
        </Text>
      </Group>
      {streaming && !text ? (
        <Group gap={8} role="status">
          <Loader size="xs" />
          <Text fz="sm" c="dimmed">
            {t('generating')}
          </Text>
        </Group>
      ) : (
        <Box>
          <MarkdownView content={text} size="sm" />
          {streaming ? <StreamingCaret /> : null}
        </Box>
      )}
      {!streaming && (text || time) ? <Footer text={text} time={time} align="flex-start" /> : null}
    </Box>
  );
}
