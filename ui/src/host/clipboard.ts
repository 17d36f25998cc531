import { invoke } from './bridge';
import { hostBridge } from './environment';

/**
 * Put plain text on the system clipboard. The page's own clipboard API is tried first; the engine may refuse it to
 * an app:// page (no permission, or the click's user activation already spent by an await), and then the host
 * writes it. Rejects when neither could.
 */
export async function writeClipboardText(text: string): Promise<void> {
  try {
    if (!navigator.clipboard?.writeText) throw new Error('no clipboard API');
    await navigator.clipboard.writeText(text);
    return;
  } catch (pageError) {
    if (!hostBridge()) throw pageError;
    console.info('[clipboard] the page may not write the clipboard; the host writes it', pageError);
  }
  await invoke('clipboard|write_text', { text });
}
