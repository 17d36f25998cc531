import { historyEn } from '../catalogs/history/en';
import { postCallEn } from '../catalogs/post-call/en';
import { summaryEn } from '../catalogs/summary/en';
import { widgetEn } from '../catalogs/widget/en';
import { addScreenMessages, forgetScreenMessages, type ScreenMessages, type Tree } from '../screen-messages';

export { forgetScreenMessages };

const screens: Record<ScreenMessages, Tree> = {
  history: historyEn,
  widget: widgetEn,
  postCall: postCallEn,
  summary: summaryEn,
};

/**
 * Every screen's English words in the catalog at once, as after every screen has loaded: tests render screens
 * without the loaders that bring their words in the program.
 */
export function addAllScreenMessages(): void {
  for (const [name, messages] of Object.entries(screens)) addScreenMessages(name as ScreenMessages, messages);
}
