#!/usr/bin/env bash
# The "system browser" of end-to-end tests: opens the sign-in page the program hands it in auto mode and follows
# the demo web app's redirect back to the program's loopback listener, like a user pressing "Continue".
# Every URL it was given is appended to $HALVERN_E2E_BROWSER_LOG so tests can check what was opened.
url="$1"
[ -n "${HALVERN_E2E_BROWSER_LOG:-}" ] && printf '%s\n' "$url" >> "$HALVERN_E2E_BROWSER_LOG"
[ "${HALVERN_E2E_BROWSER_MODE:-follow}" = "follow" ] || exit 0
# Only the demo's own pages are followed: a link from a coach answer is only logged, and tests reach loopback only.
case "$url" in http://127.0.0.1:*|http://localhost:*) ;; *) exit 0 ;; esac
case "$url" in *\?*) sep='&' ;; *) sep='?' ;; esac
exec curl -sS -L --max-redirs 5 -o /dev/null "${url}${sep}auto=1"
