import type { CommandArgsParam, CommandName, CommandResult } from './commands';
import type { HostEventName, HostEventPayload, UnlistenFn } from './events';
import { hostTransport } from './transport';

/**
 * Send a command to the host. Resolves with the host's answer; an error answer rejects with a `HostError`
 * carrying the host's text.
 */
export function invoke<C extends CommandName>(command: C, ...args: CommandArgsParam<C>): Promise<CommandResult<C>> {
  return hostTransport().invoke(command, (args[0] ?? {}) as Record<string, unknown>) as Promise<CommandResult<C>>;
}

/**
 * Listen to a host event. The subscription is confirmed asynchronously, like every host subscription: an owner
 * that is gone by the time the promise resolves must call the returned function at once (see `useHostEvent`).
 */
export async function listen<E extends HostEventName>(
  event: E,
  handler: (payload: HostEventPayload<E>) => void,
): Promise<UnlistenFn> {
  return hostTransport().subscribe(event, handler as (payload: unknown) => void);
}

/** Broadcast an event to every window (the page's own events, such as "widget:ready"). */
export function emit(event: string, payload: unknown = null): Promise<null> {
  return invoke('event|emit', { event, payload });
}

declare global {
  interface Window {
    halvernHost?: { invoke: typeof invoke; listen: typeof listen; emit: typeof emit };
  }
}

/** End-to-end tests and diagnostics reach the host exactly as the app does. */
export function exposeHostOnWindow(): void {
  window.halvernHost = { invoke, listen, emit };
}
