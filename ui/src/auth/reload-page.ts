/** A full page reload: every sign-in ends with one, so each signed-in page has run the whole start-up. */
export function reloadPage(): void {
  window.location.reload();
}
