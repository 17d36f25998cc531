/**
 * A full page reload: a sign-in whose tokens were stored ends with one, so each signed-in page has run the whole
 * start-up. One whose tokens live only in memory (a failing credential store) signs in without it.
 */
export function reloadPage(): void {
  window.location.reload();
}
