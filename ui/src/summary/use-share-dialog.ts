import { notifications } from '@mantine/notifications';
import { useQuery } from '@tanstack/react-query';
import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { useHasAccessToken } from '../session';
import {
  canSend,
  initialShareDialogState,
  matchesSearch,
  recipientCount,
  shareDialogReducer,
  shareRequestBody,
  type ShareDialogAction,
  type ShareDialogState,
  type ShareResult,
} from './logic/share-dialog';
import { sendSummaryShare, shareOptionsOptions, type SharingContext } from './share-api';
import { useShareText } from './share-cards';

const CLOSE_AFTER_SENT_MS = 1200;

type Reset = { type: 'reset' };

function reducer(state: ShareDialogState, action: ShareDialogAction | Reset): ShareDialogState {
  return action.type === 'reset' ? initialShareDialogState : shareDialogReducer(state, action);
}

/**
 * The share dialog's behaviour, apart from its views: the options read while it is open, the picks (the pure
 * reducer of `logic/share-dialog.ts`), a fresh start at each opening, the send and what it says afterwards, and
 * the close that waits for a send that is out.
 */
export function useShareDialog({ opened, onClose, sharing }: { opened: boolean; onClose: () => void; sharing: SharingContext }) {
  const { t, text } = useShareText();
  const signedIn = useHasAccessToken();
  const query = useQuery(shareOptionsOptions(sharing, opened && signedIn));
  const options = query.data;
  const [state, dispatch] = useReducer(reducer, initialShareDialogState);
  const [sending, setSending] = useState(false);
  const sendingRef = useRef(false);
  const initialised = useRef(false);
  const searchRef = useRef<HTMLInputElement>(null);
  // Each opening of the dialog counts one up, and so does its going away: an answer to a send made in an earlier
  // opening must not mark this one "Sent" or show that one's failure here.
  const opening = useRef(0);

  useEffect(
    () => () => {
      opening.current += 1;
    },
    [],
  );

  // Each opening starts afresh once its options are there.
  useEffect(() => {
    if (!opened) {
      opening.current += 1;
      initialised.current = false;
      dispatch({ type: 'reset' });
      return;
    }
    if (options && !initialised.current) {
      initialised.current = true;
      dispatch({ type: 'optionsArrived', sectionKeys: options.sections.map((s) => s.key) });
      requestAnimationFrame(() => searchRef.current?.focus());
    }
  }, [opened, options]);

  // The sent state closes the dialog by itself a moment later, unless it was closed first.
  useEffect(() => {
    if (!opened || state.sentCount === null) return undefined;
    const timer = setTimeout(onClose, CLOSE_AFTER_SENT_MS);
    return () => clearTimeout(timer);
  }, [opened, state.sentCount, onClose]);

  const loaded = !!options && initialised.current;
  const count = recipientCount(state);
  const teammates = (options?.teammates ?? []).filter((r) => matchesSearch(r, state.search));
  const attendees = (options?.externalAttendees ?? []).filter((r) => matchesSearch(r, state.search));
  const allSections = options?.sections ?? [];

  // While a send is out the dialog stays: Escape, a click outside and the close buttons wait for its answer, so a
  // failure is never left in a dialog the seller has already closed.
  const requestClose = useCallback(() => {
    if (!sendingRef.current) onClose();
  }, [onClose]);

  const send = async () => {
    if (!canSend(state, loaded, sending) || !sharing.organizationId || !options) return;
    const mine = opening.current;
    sendingRef.current = true;
    setSending(true);
    let result: ShareResult | null = null;
    try {
      result = await sendSummaryShare(sharing, shareRequestBody(state, sharing.organizationId));
    } catch (error) {
      console.error('[summary] share failed', error);
    }
    sendingRef.current = false;
    setSending(false);
    if (result && result.failed.length === 0) {
      notifications.show({ color: 'teal', message: text('sentStatus', { n: result.sent }) });
    }
    if (opening.current !== mine) {
      // The dialog went away meanwhile (the page was left): say in the page what became of the send.
      if (!result || result.failed.length > 0) {
        notifications.show({
          color: 'red',
          title: t('modalTitle'),
          message: result
            ? text('partialFailureMessage', { emails: result.failed.join(', ') })
            : t('sendErrorMessage'),
          autoClose: false,
        });
      }
      return;
    }
    if (result) dispatch({ type: 'sendSucceeded', result, teammates: options.teammates });
    else dispatch({ type: 'sendFailed' });
  };

  let status: string;
  if (state.sentCount !== null) status = text('sentStatus', { n: state.sentCount });
  else if (count === 0) status = t('noRecipientsStatus');
  else
    status = text('statusLine', {
      n: count,
      noun: count === 1 ? t('recipientSingular') : t('recipientPlural'),
      selected: state.sections.length,
      sectionTotal: allSections.length,
    });
  let errorLine: string | null = null;
  if (state.error?.kind === 'partial') errorLine = text('partialFailureMessage', { emails: state.error.emails.join(', ') });
  else if (state.error?.kind === 'send') errorLine = t('sendErrorMessage');

  return {
    query,
    options,
    signedIn,
    state,
    dispatch,
    sending,
    loaded,
    count,
    teammates,
    attendees,
    allSections,
    searchRef,
    requestClose,
    send,
    status,
    errorLine,
  };
}
