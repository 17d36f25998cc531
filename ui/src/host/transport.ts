import { hostBridge, type BridgeObject } from './environment';
import { HostError } from './host-error';

/**
 * The raw channel to the host: a command name and an argument object in, a JSON value or an error text out;
 * host events by name. The typed API in bridge.ts sits on top of this, and tests swap it for a fake host.
 */
export interface HostTransport {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  subscribe(event: string, handler: (payload: unknown) => void): () => void;
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

type Listeners = Map<string, Set<(payload: unknown) => void>>;

/**
 * The transport over the QWebChannel object the host registers on the page. `listeners` is the table of event
 * handlers by name (a test passes its own to look at it).
 */
export function createChannelTransport(bridge: Promise<BridgeObject>, listeners: Listeners = new Map()): HostTransport {
  let nextCallId = 0;
  const pending = new Map<string, { command: string; resolve: (v: unknown) => void; reject: (e: unknown) => void }>();

  const ready = bridge.then((object) => {
    object.reply.connect((callId, ok, json) => {
      const call = pending.get(callId);
      if (!call) return;
      pending.delete(callId);
      const value = parseJson(json);
      if (ok) call.resolve(value);
      else call.reject(new HostError(call.command, typeof value === 'string' ? value : json));
    });
    const deliver = (name: string, handlers: Set<(payload: unknown) => void>, payload: unknown) => {
      // Copy first: a handler that unlistens must not disturb this delivery.
      for (const handler of [...handlers]) {
        try {
          handler(payload);
        } catch (error) {
          console.error(`[host] handler for ${name} failed:`, error);
        }
      }
    };
    object.event.connect((name, json) => {
      const handlers = listeners.get(name);
      if (!handlers || handlers.size === 0) return;
      deliver(name, handlers, parseJson(json));
    });
    // A batch is the same events one after another: one parse for all of them, then each goes to the listeners
    // the name has at that moment (a handler may stop listening halfway through a batch, as between two events).
    object.events.connect((name, jsonArray) => {
      if (!listeners.get(name)?.size) return;
      const payloads = parseJson(jsonArray);
      if (!Array.isArray(payloads)) {
        console.error(`[host] malformed batch for ${name}`);
        return;
      }
      for (const payload of payloads) {
        const handlers = listeners.get(name);
        if (!handlers || handlers.size === 0) return;
        deliver(name, handlers, payload);
      }
    });
    return object;
  });

  return {
    async invoke(command, args) {
      const object = await ready;
      const callId = `c${++nextCallId}`;
      return new Promise((resolve, reject) => {
        pending.set(callId, { command, resolve, reject });
        object.invoke(callId, command, JSON.stringify(args));
      });
    },
    subscribe(event, handler) {
      let handlers = listeners.get(event);
      if (!handlers) {
        handlers = new Set();
        listeners.set(event, handlers);
      }
      handlers.add(handler);
      return () => {
        handlers.delete(handler);
        // Every relayed stream listens under names of its own ("sse:<id>:message"); a name nobody listens to any
        // more is dropped, or a program that runs for days keeps one entry per stream attempt.
        if (handlers.size === 0 && listeners.get(event) === handlers) listeners.delete(event);
      };
    },
  };
}

/** Outside the program (a plain browser) every command fails and no event ever arrives. */
const absentTransport: HostTransport = {
  invoke(command) {
    return Promise.reject(new HostError(command, 'host bridge unavailable'));
  },
  subscribe() {
    return () => {};
  },
};

let current: HostTransport | null = null;

export function hostTransport(): HostTransport {
  if (!current) {
    const bridge = hostBridge();
    current = bridge ? createChannelTransport(bridge) : absentTransport;
  }
  return current;
}

/** Replace the transport (the fake host in tests); null goes back to the real one on next use. */
export function setHostTransport(transport: HostTransport | null): void {
  current = transport;
}
