import { useEffect } from 'react';
import { playerKeyAction } from './logic/player-keys';
import type { Player } from './player';

const TEXT_FIELD = 'input, textarea, select, [contenteditable=""], [contenteditable="true"], [role="textbox"], [role="combobox"]';
const ARROW_CONTROL =
  '[role="slider"], [role="tablist"], [role="radiogroup"], [role="menu"], [role="listbox"], [role="grid"], audio, video';
const ACTIVATABLE = 'button, a[href], summary, [role="button"], [role="checkbox"], [role="switch"], [role="link"], [role="tab"]';

/**
 * The review's player keys, on the whole window while the view is shown: Space, Left and Right (with Shift the
 * longer step), and "?" for the list of keys. Focus in a text field, or on a control that uses the key itself,
 * keeps the key for that control.
 */
export function usePlayerKeys(player: Player, onShowKeys: () => void, enabled = true): void {
  useEffect(() => {
    if (!enabled) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing) return;
      const target = event.target instanceof Element ? event.target : null;
      // A dialog (the key list, the share dialog) keeps its keys.
      if (target?.closest('[role="dialog"]')) return;
      const action = playerKeyAction({
        key: event.key,
        shiftKey: event.shiftKey,
        ctrlKey: event.ctrlKey,
        altKey: event.altKey,
        metaKey: event.metaKey,
        inTextField: !!target?.closest(TEXT_FIELD),
        inArrowControl: !!target?.closest(ARROW_CONTROL),
        onActivatable: !!target?.closest(ACTIVATABLE),
      });
      if (!action) return;
      event.preventDefault();
      if (action.kind === 'toggle') player.togglePlay();
      else if (action.kind === 'seekBy') player.seekBy(action.ms);
      else onShowKeys();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [player, onShowKeys, enabled]);
}
