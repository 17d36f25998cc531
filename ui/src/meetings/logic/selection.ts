import { ASSUMED_LENGTH_MS, type PreparedRow } from './rows';
import { isLiveStatus } from './status';

/**
 * Only meetings that are over can be deleted: not live, with a known start, and an end in the past (the end is
 * `endAt`, or four hours after the start when the service gave none).
 */
export function isSelectable(row: PreparedRow, nowMs: number): boolean {
  // Without its id a row cannot be named in a delete request.
  if (typeof row.row.botId !== 'string' || row.row.botId === '') return false;
  if (isLiveStatus(row.row.botStatus) || row.startMs === null) return false;
  const end = row.endMs ?? row.startMs + ASSUMED_LENGTH_MS;
  return end < nowMs;
}

export type HeaderCheckbox = { checked: boolean; indeterminate: boolean; disabled: boolean };

/** The header checkbox over the selectable rows of the current page. */
export function headerCheckbox(pageRows: readonly PreparedRow[], selected: ReadonlySet<string>, nowMs: number) {
  const selectable = pageRows.filter((r) => isSelectable(r, nowMs));
  const chosen = selectable.filter((r) => selected.has(r.row.botId)).length;
  return {
    checked: selectable.length > 0 && chosen === selectable.length,
    indeterminate: chosen > 0 && chosen < selectable.length,
    disabled: selectable.length === 0,
  } satisfies HeaderCheckbox;
}

/** A click on the header checkbox: select the page's selectable rows, or deselect them when all already are. */
export function toggleAll(pageRows: readonly PreparedRow[], selected: ReadonlySet<string>, nowMs: number): Set<string> {
  const ids = pageRows.filter((r) => isSelectable(r, nowMs)).map((r) => r.row.botId);
  const next = new Set(selected);
  if (ids.length > 0 && ids.every((id) => selected.has(id))) for (const id of ids) next.delete(id);
  else for (const id of ids) next.add(id);
  return next;
}

/**
 * The ids that may really be deleted: the selected ones that are still in the list and still selectable now. The
 * selection can be older than the data (a poll turned a row live, or removed it), and nothing live, upcoming or
 * unknown must ever be sent.
 */
export function deletableIds(rows: readonly PreparedRow[], selected: ReadonlySet<string>, nowMs: number): string[] {
  if (selected.size === 0) return [];
  const ids: string[] = [];
  const seen = new Set<string>();
  for (const row of rows) {
    const id = row.row.botId;
    if (selected.has(id) && !seen.has(id) && isSelectable(row, nowMs)) {
      seen.add(id);
      ids.push(id);
    }
  }
  return ids;
}

/** The body of the delete request. */
export function deleteRequestBody(organizationId: string, botIds: readonly string[]) {
  return { organizationId, botIds: [...botIds] };
}
