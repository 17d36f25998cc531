import { Loader, Text, Textarea } from '@mantine/core';
import { IconArrowUp } from '@tabler/icons-react';
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { useTranslations } from 'use-intl';
import { MarkdownView, MessageView } from '../coaching';
import type { WidgetQuestion } from './use-widget-ask';
import classes from './widget.module.css';
import { DeferredTooltip } from '../components';

export interface FeedProps {
  connecting: boolean;
  ended: boolean;
  /** The placeholder lines show only before anything else happened. */
  showIdle: boolean;
  questions: WidgetQuestion[];
  viewportRef: (element: HTMLElement | null) => void;
  contentRef: (element: HTMLElement | null) => void;
}

/** The feed: the state of the call before anything happened, then the seller's questions and their answers. */
export function WidgetFeed({ connecting, ended, showIdle, questions, viewportRef, contentRef }: FeedProps) {
  const t = useTranslations('widget');
  const viewport = useRef<HTMLDivElement | null>(null);

  // Follow the newest item: a question asked, or its answer arriving.
  const answered = questions.filter((q) => q.hint !== null || q.interrupted).length;
  useEffect(() => {
    const element = viewport.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, [questions.length, answered]);

  return (
    <div
      className={classes.feed}
      ref={(element) => {
        viewport.current = element;
        viewportRef(element);
      }}
      data-widget-feed
    >
      <div className={classes.feedContent} ref={contentRef}>
        {connecting ? (
          <div className={`${classes.empty} ${classes.secondary}`} role="status" style={{ display: 'flex', gap: 8, alignItems: 'center' }}>
            <Loader size={14} color="teal" />
            {t('connecting')}
          </div>
        ) : (
          <>
            {showIdle ? (
              <div className={classes.empty}>
                <div className={classes.secondary} style={{ fontWeight: 600 }}>
                  {ended ? t('sessionEnded') : t('listening')}
                </div>
                {ended ? null : <div className={classes.muted}>{t('willSurfacePlay')}</div>}
              </div>
            ) : null}
            {questions.map((q) => (
              <QuestionItem key={q.id} question={q} />
            ))}
          </>
        )}
      </div>
    </div>
  );
}

function QuestionItem({ question }: { question: WidgetQuestion }) {
  const t = useTranslations('widget');
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 6 }} data-widget-question>
      <div className={classes.bubble}>
        <MarkdownView content={question.message} size="sm" />
      </div>
      {question.hint !== null ? (
        <MessageView role="assistant" content={question.hint} createdAt={question.createdAt} />
      ) : question.interrupted ? (
        <Text fz="xs" className={classes.muted}>
          {t('noResponse')}
        </Text>
      ) : (
        <div role="status" style={{ display: 'flex', gap: 6, alignItems: 'center', fontSize: 12 }} className={classes.secondary}>
          <Loader size={12} color="teal" />
          {t('thinking')}
        </div>
      )}
    </div>
  );
}

/**
 * The widget's question box: one line growing up to 16, Enter sends, Shift+Enter breaks the line. Its text is the
 * page's, so a question half typed survives Hide and expand.
 */
export function WidgetQuestionBox({
  sending,
  onSend,
  value,
  onChange: setValue,
}: {
  sending: boolean;
  onSend: (text: string) => void;
  value: string;
  onChange: (text: string) => void;
}) {
  const t = useTranslations('widget');
  const tAsk = useTranslations('liveSession.ask');
  const blank = value.trim() === '';
  const send = () => {
    if (sending || blank) return;
    onSend(value.trim());
    setValue('');
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      send();
    }
  };
  return (
    <div className={classes.box}>
      <DeferredTooltip label={t('sendHint')} withArrow>
        <span className={classes.keyHint} aria-hidden>
          ↵
        </span>
      </DeferredTooltip>
      <Textarea
        flex={1}
        size="xs"
        variant="unstyled"
        autosize
        minRows={1}
        maxRows={16}
        value={value}
        placeholder={tAsk('placeholder')}
        aria-label={tAsk('ariaLabel')}
        aria-description={t('sendHint')}
        onChange={(event) => setValue(event.currentTarget.value)}
        onKeyDown={onKeyDown}
        styles={{ input: { color: 'var(--w-text)', fontSize: 13 } }}
      />
      <DeferredTooltip label={tAsk('sendMessage')} withArrow>
        <button
          type="button"
          className={classes.barButton}
          style={{ background: 'var(--mantine-color-teal-8)', color: '#fff', padding: 0, width: 28 }}
          aria-label={tAsk('submitAria')}
          disabled={sending || blank}
          onClick={send}
        >
          <IconArrowUp size={16} stroke={2.2} />
        </button>
      </DeferredTooltip>
    </div>
  );
}
