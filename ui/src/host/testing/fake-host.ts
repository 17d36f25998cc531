import type { CommandName } from '../commands';
import type { HalvernGlobal, HostConfig, WindowLabel } from '../environment';
import { HostError } from '../host-error';
import { setHostTransport, type HostTransport } from '../transport';
// Generated from the host's own capability table by its bridge test, which fails when the two drift apart.
import capabilities from './capabilities.json';

type Handler = (args: Record<string, unknown>) => unknown;

const allowedCommands: Record<WindowLabel, ReadonlySet<string>> = {
  main: new Set(capabilities.main),
  widget: new Set(capabilities.widget),
};

export interface FakeHostOptions {
  label?: WindowLabel | null;
  config?: Partial<HostConfig>;
  /** Windows that exist (for `window|get_all_windows`); defaults to the calling window's label. */
  windows?: WindowLabel[];
  /** False: the host has no credential store and answers `secrets|*` with "Command … not found". */
  credentialStore?: boolean;
  /** True: the platform can keep windows out of screen capture (as on Windows). */
  captureProtectionSupported?: boolean;
}

export interface FakeCall {
  command: string;
  args: Record<string, unknown>;
}

/**
 * A stand-in for the desktop host at the typed boundary of ui/src/host: it answers commands like the real host
 * (unknown command → "Command <name> not found", a command the window may not call → "Command <name> not allowed by
 * ACL", from the host's capability table), keeps store files and secrets in memory, records every call,
 * and delivers events that a test emits. Install it with `installFakeHost()` and remove it in `afterEach`.
 */
export class FakeHost implements HostTransport {
  readonly calls: FakeCall[] = [];
  /** Store files by name: what `store|save` last wrote. */
  readonly savedFiles = new Map<string, Record<string, unknown>>();
  /** Store files as the host holds them in memory. */
  readonly files = new Map<string, Record<string, unknown>>();
  readonly secrets = new Map<string, string>();
  windows: WindowLabel[];

  /** The window the page runs in: its commands are refused as the host refuses them for that window. */
  private readonly label: WindowLabel;
  private readonly handlers = new Map<string, Handler>();
  private readonly listeners = new Map<string, Set<(payload: unknown) => void>>();

  constructor(options: FakeHostOptions = {}) {
    this.windows = options.windows ?? (options.label ? [options.label] : ['main']);
    // A page that cannot read its label still runs in one of the host's windows; the host knows which.
    this.label = options.label ?? 'main';
    this.installDefaults(options.credentialStore ?? true);
  }

  /** Answer a command (a returned promise is awaited; a thrown error becomes the host's error answer). */
  handle(command: CommandName | string, handler: Handler): this {
    this.handlers.set(command, handler);
    return this;
  }

  /** Make the host forget a command, as an older host would. */
  forget(command: CommandName | string): this {
    this.handlers.delete(command);
    return this;
  }

  callsTo(command: CommandName | string): Record<string, unknown>[] {
    return this.calls.filter((c) => c.command === command).map((c) => c.args);
  }

  /** Broadcast a host event to the page. */
  emit(event: string, payload: unknown = null): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler(structuredClone(payload));
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  /** Seed a store file as if an earlier run had written it. */
  seedFile(path: string, content: Record<string, unknown>): void {
    this.files.set(path, structuredClone(content));
    this.savedFiles.set(path, structuredClone(content));
  }

  async invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ command, args: structuredClone(args) });
    await Promise.resolve();
    const handler = this.handlers.get(command);
    if (!handler) throw new HostError(command, `Command ${command} not found`);
    if (!allowedCommands[this.label].has(command)) throw new HostError(command, `Command ${command} not allowed by ACL`);
    try {
      const value = await handler(args);
      return value === undefined ? null : structuredClone(value);
    } catch (error) {
      throw error instanceof HostError ? error : new HostError(command, String((error as Error)?.message ?? error));
    }
  }

  subscribe(event: string, handler: (payload: unknown) => void): () => void {
    let set = this.listeners.get(event);
    if (!set) {
      set = new Set();
      this.listeners.set(event, set);
    }
    set.add(handler);
    return () => set.delete(handler);
  }

  private file(args: Record<string, unknown>): Record<string, unknown> {
    const path = String(args.path);
    let file = this.files.get(path);
    if (!file) {
      file = {};
      this.files.set(path, file);
    }
    return file;
  }

  private installDefaults(credentialStore: boolean): void {
    this.handle('store|get', (a) => this.file(a)[String(a.key)] ?? null)
      .handle('store|set', (a) => {
        this.file(a)[String(a.key)] = structuredClone(a.value);
        return null;
      })
      .handle('store|has', (a) => String(a.key) in this.file(a))
      .handle('store|delete', (a) => delete this.file(a)[String(a.key)])
      .handle('store|keys', (a) => Object.keys(this.file(a)))
      .handle('store|entries', (a) => Object.entries(this.file(a)))
      .handle('store|clear', (a) => {
        this.files.set(String(a.path), {});
        return null;
      })
      .handle('store|save', (a) => {
        this.savedFiles.set(String(a.path), structuredClone(this.file(a)));
        return null;
      })
      .handle('store|reload', (a) => {
        this.files.set(String(a.path), structuredClone(this.savedFiles.get(String(a.path)) ?? {}));
        return null;
      })
      .handle('app|version', () => '0.8.3')
      .handle('app|name', () => 'Halvern')
      .handle('app|identifier', () => 'com.halvern.app')
      .handle('event|emit', (a) => {
        this.emit(String(a.event), a.payload);
        return null;
      })
      .handle('window|get_all_windows', () => [...this.windows])
      .handle('notification|is_permission_granted', () => true)
      .handle('notification|request_permission', () => 'granted')
      .handle('updater|check', () => null)
      .handle('start_desktop_auth', () => null)
      .handle('set_screen_capture_protection', () => null)
      .handle('global_shortcut_state', () => ({ shortcut: 'Ctrl+Alt+Space', state: 'active' }))
      .handle('set_global_shortcut', (a) => ({ shortcut: String(a.shortcut), state: a.shortcut === '' ? 'off' : 'active' }));
    for (const op of [
      'set_size',
      'set_resizable',
      'set_always_on_top',
      'show',
      'hide',
      'unminimize',
      'set_focus',
      'close',
      'start_dragging',
      'set_content_protected',
    ]) {
      this.handle(`window|${op}`, () => null);
    }
    if (credentialStore) {
      this.handle('secrets|get', (a) => this.secrets.get(String(a.key)) ?? null)
        .handle('secrets|set', (a) => {
          this.secrets.set(String(a.key), String(a.value));
          return null;
        })
        .handle('secrets|delete', (a) => {
          this.secrets.delete(String(a.key));
          return null;
        });
    }
  }
}

let installed: FakeHost | null = null;

/** Route every host call of the page to a new fake host, with `window.__HALVERN__` set as the host would. */
export function installFakeHost(options: FakeHostOptions = {}): FakeHost {
  const host = new FakeHost(options);
  installed = host;
  setHostTransport(host);
  const label = options.label === undefined ? 'main' : options.label;
  window.__HALVERN__ = {
    label: label as WindowLabel,
    config: {
      apiBaseUrl: 'http://127.0.0.1:4010',
      webAppBaseUrl: 'http://127.0.0.1:4010',
      updateManifestUrl: '',
      analyticsKey: '',
      ...options.config,
    },
    platform: { os: 'linux', captureProtectionSupported: options.captureProtectionSupported ?? false },
    bridge: new Promise(() => {}),
  } satisfies HalvernGlobal;
  return host;
}

export function uninstallFakeHost(): void {
  if (installed) setHostTransport(null);
  installed = null;
  delete window.__HALVERN__;
}
