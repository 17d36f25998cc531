import type { NavigateFunction } from 'react-router-dom';
import { authStore, updateSessionRecord } from '../session';
import { errorText, windowByLabel } from '../host';

/**
 * Switch to another workspace: select it page-wide, remember it in the session record, land on the meetings list
 * and hide the widget, which belongs to a meeting of the workspace being left.
 */
export async function changeWorkspace(orgId: string, navigate: NavigateFunction): Promise<void> {
  authStore.setOrgId(orgId);
  const saved = updateSessionRecord({ orgId }).catch((error: unknown) =>
    console.warn('[workspace] could not remember the workspace:', errorText(error)),
  );
  navigate('/sessions', { replace: true });
  try {
    const widget = await windowByLabel('widget');
    await widget?.hide();
  } catch (error) {
    console.warn('[workspace] could not hide the widget:', errorText(error));
  }
  await saved;
}
