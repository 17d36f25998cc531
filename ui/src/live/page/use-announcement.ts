import { useEffect, useRef, useState } from 'react';
import { useTranslations } from 'use-intl';
import { PENDING_ANSWER } from '../../coaching';
import type { AnchoredTip } from '../logic/types';

/**
 * Says a finished tip or answer out loud for screen-reader users, once, as it arrives: not the history, and not
 * each piece of a tip being written.
 */
export function useAnnouncement(tips: AnchoredTip[], answers: { id: string; hint: string }[]): string {
  const t = useTranslations('liveSession.dock');
  const lastTip = tips.at(-1);
  const lastAnswer = answers.filter((a) => a.hint !== PENDING_ANSWER).at(-1);
  const seen = useRef({ tip: lastTip?.id, answer: lastAnswer?.id });
  const [text, setText] = useState('');
  useEffect(() => {
    if (lastTip && lastTip.id !== seen.current.tip) {
      seen.current.tip = lastTip.id;
      setText(t('newTip', { hint: lastTip.hint }));
    }
  }, [lastTip, t]);
  useEffect(() => {
    if (lastAnswer && lastAnswer.id !== seen.current.answer) {
      seen.current.answer = lastAnswer.id;
      setText(t('newAnswer', { hint: lastAnswer.hint }));
    }
  }, [lastAnswer, t]);
  return text;
}
