/**
 * An error answered by the host for a command. `message` is the host's own text, unchanged: callers match on it
 * ("Command secrets|get not found") and screens that show a failure show it verbatim.
 */
export class HostError extends Error {
  readonly command: string;

  constructor(command: string, hostText: string) {
    super(hostText);
    this.name = 'HostError';
    this.command = command;
  }
}

/** True when the host does not know the command at all (an older host, or a facility this build lacks). */
export function isCommandNotFound(error: unknown): boolean {
  return error instanceof HostError && error.message === `Command ${error.command} not found`;
}

/** The text of a failure for a log line: an Error's message (for a `HostError`, the host's own text), else the value as text. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
