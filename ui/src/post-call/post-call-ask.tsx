import { Box, Center, Skeleton, Stack, Text } from '@mantine/core';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslations } from 'use-intl';
import {
  questionThread,
  QuestionBox,
  QuestionTurn,
  useAskWithPlaceholder,
  useCoachingHistory,
  useDockBoxTexts,
} from '../coaching';

/** A reader this close to the bottom is following the conversation. */
const FOLLOW_SLACK_PX = 48;

/** The "Ask Orin" tab after the call: the questions about this call and a box to ask another. */
export function PostCallAsk({ calendarEventId, organizationId }: { calendarEventId: string; organizationId: string | null }) {
  const t = useTranslations('liveSession.postCall.ask');
  const box = useDockBoxTexts();
  const history = useCoachingHistory(calendarEventId);
  const ask = useAskWithPlaceholder({ calendarEventId, organizationId, noAnswerText: t('noAnswer') });
  const turns = useMemo(() => questionThread(ask.localTurns, history.turns), [history.turns, ask.localTurns]);
  const [draft, setDraft] = useState('');

  const scroller = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  const content = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = scroller.current;
    const inner = content.current;
    if (!el || !inner || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => {
      if (following.current) el.scrollTop = el.scrollHeight;
    });
    observer.observe(inner);
    return () => observer.disconnect();
  }, []);

  const send = (text: string) => {
    const question = text.trim();
    if (!question || ask.sending) return;
    setDraft('');
    void ask.ask(question).finally(history.refetch);
  };

  return (
    <Stack gap={0} flex={1} mih={0}>
      <Box
        ref={scroller}
        flex={1}
        mih={0}
        style={{ overflowY: 'auto' }}
        px="xl"
        py="md"
        role="region"
        aria-label={t('thread')}
        tabIndex={0}
        onScroll={(event) => {
          const el = event.currentTarget;
          following.current = el.scrollHeight - el.scrollTop - el.clientHeight <= FOLLOW_SLACK_PX;
        }}
      >
        <Box ref={content} maw={820} mx="auto">
          {history.isLoading ? (
            <Stack gap="lg" aria-busy>
              {[0, 1, 2].map((i) => (
                <Skeleton key={i} height={48} width={`${70 - i * 12}%`} radius="lg" ml={i % 2 ? 'auto' : 0} />
              ))}
            </Stack>
          ) : turns.length === 0 ? (
            <Center py={80}>
              <Text c="dimmed">{t('empty')}</Text>
            </Center>
          ) : (
            <Stack gap="md">
              {turns.map((turn) => (
                <QuestionTurn
                  key={turn.id}
                  turn={turn}
                  retryHeld={ask.sending}
                  onRetry={(failed) => void ask.retry(failed).finally(history.refetch)}
                />
              ))}
            </Stack>
          )}
        </Box>
      </Box>
      <Box px="xl" py="sm" style={{ borderTop: '1px solid var(--mantine-color-default-border)' }}>
        <Box maw={820} mx="auto">
          <QuestionBox value={draft} onChange={setDraft} onSend={send} sendHeld={ask.sending} {...box} />
        </Box>
      </Box>
    </Stack>
  );
}
