import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium, expect, type Browser, type Page } from '@playwright/test';
import { AtspiClient, switchOnAccessibilityBus } from './atspi';
import { startCdpProxy } from './cdp-proxy';
import { DemoService } from './demo-service';
import { Display } from './display';
import { Keyring } from './keyring';
import { buildDir, e2eDir } from './paths';
import { freePort, Proc, waitFor } from './processes';

declare global {
  interface Window {
    halvernHost: {
      invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
      listen: (event: string, handler: (payload: unknown) => void) => Promise<() => void>;
      emit: (event: string, payload?: unknown) => Promise<void>;
    };
    __HALVERN__: { label: string };
  }
}

export type Label = 'main' | 'widget';

/**
 * The real program for one test: its own display, demo service, home and XDG directories and debugging port.
 * Pages are reached through the DevTools protocol, exactly as the user's windows show them.
 */
export class Halvern {
  readonly home: string;
  readonly browserLog: string;
  private proc?: Proc;
  private browser?: Browser;
  private closeProxy?: () => Promise<void>;
  private cdpPort = 0;
  private keyring?: Keyring;
  /** Whether the program finds a credential store (a Secret Service on its session bus). */
  withKeyring = false;
  /**
   * A bare X session: no session bus address at all (rather than one that refuses to connect), so whatever the
   * program's D-Bus library does without one (look for the user's bus, start one for the display) happens as on
   * such a desktop.
   */
  withoutSessionBus = false;
  /**
   * Whether the desktop says a screen reader is on: the program's session bus (the keyring's) has its accessibility
   * bus switched on before the program starts. Read the program there with atspi().
   */
  withScreenReader = false;
  /** A copy of the program that an update may replace (see installCopy); the build's own file otherwise. */
  private installed?: string;
  /** A program started by the program itself (a restart after an update): not our child, found by its file. */
  private adoptedPid?: number;
  readonly extraEnv: Record<string, string> = {};

  constructor(
    readonly display: Display,
    readonly service: DemoService,
  ) {
    this.home = fs.mkdtempSync(path.join(os.tmpdir(), 'halvern-e2e-'));
    for (const d of ['config', 'data', 'cache', 'runtime']) fs.mkdirSync(path.join(this.home, d), { mode: 0o700 });
    this.browserLog = path.join(this.home, 'browser.log');
  }

  get configDir(): string {
    return path.join(this.home, 'config');
  }
  /** The program's per-user application data directory. */
  get dataDir(): string {
    return path.join(this.home, 'data', 'com.halvern.app');
  }
  get stderr(): string {
    return this.proc?.stderr ?? '';
  }
  get process(): Proc | undefined {
    return this.proc;
  }

  env(): NodeJS.ProcessEnv {
    const env: NodeJS.ProcessEnv = {
      ...process.env,
      HOME: this.home,
      DISPLAY: this.display.name,
      XDG_CONFIG_HOME: this.configDir,
      XDG_DATA_HOME: path.join(this.home, 'data'),
      XDG_CACHE_HOME: path.join(this.home, 'cache'),
      XDG_RUNTIME_DIR: path.join(this.home, 'runtime'),
      DBUS_SESSION_BUS_ADDRESS: this.keyring?.address ?? 'disabled:',
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --disable-background-networking --disable-component-update',
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${this.cdpPort}`,
      HALVERN_API_BASE_URL: this.service.url,
      HALVERN_WEB_APP_BASE_URL: this.service.url,
      HALVERN_UPDATE_MANIFEST_URL: `${this.service.url}/updates/manifest.json`,
      BROWSER: path.join(e2eDir, 'support', 'browser.sh'),
      HALVERN_E2E_BROWSER_LOG: this.browserLog,
      ...this.extraEnv,
    };
    if (this.withoutSessionBus) delete env.DBUS_SESSION_BUS_ADDRESS;
    return env;
  }

  binary(): string {
    return this.installed ?? path.join(buildDir(), 'halvern');
  }

  /** Runs this program file instead of the build's (a packaged program unpacked for the test). */
  useProgram(file: string): void {
    this.installed = file;
  }

  /** Runs a copy of the program from this test's own directory, so an update can replace it. */
  installCopy(): string {
    const dir = path.join(this.home, 'app');
    fs.mkdirSync(dir, { recursive: true });
    this.installed = path.join(dir, 'halvern');
    fs.copyFileSync(path.join(buildDir(), 'halvern'), this.installed);
    fs.chmodSync(this.installed, 0o755);
    return this.installed;
  }

  /**
   * After the program restarted itself (an update): waits for the old process to end and the new one to open the
   * same debugging port, then connects to it.
   */
  async reconnectAfterRestart(): Promise<void> {
    expect(await Promise.race([this.proc!.exited, sleep(30_000).then(() => 'still running')])).toBe(0);
    await this.browser?.close().catch(() => {});
    await this.closeProxy?.();
    const port = this.cdpPort;
    this.adoptedPid = await waitFor('the restarted program', async () => pidRunning(this.binary()), 30_000);
    await waitFor(
      'the restarted program to open its debugging port',
      async () => ((await fetch(`http://127.0.0.1:${port}/json/version`)).ok ? true : undefined),
      45_000,
    );
    const proxy = await startCdpProxy(port);
    this.closeProxy = proxy.close;
    this.browser = await chromium.connectOverCDP(`http://127.0.0.1:${proxy.port}`);
  }

  /** Starts the program and connects to its engine. */
  async start(args: string[] = []): Promise<void> {
    if ((this.withKeyring || this.withScreenReader) && !this.keyring) this.keyring = await Keyring.start(this.home);
    if (this.withScreenReader) await switchOnAccessibilityBus(this.keyring!.address);
    this.cdpPort = await freePort();
    this.proc = new Proc(this.binary(), args, this.env());
    const port = this.cdpPort;
    await waitFor(
      'the program to open its debugging port',
      async () => {
        if (!this.proc!.running) throw new Error(`halvern exited: ${this.proc!.stderr}`);
        const r = await fetch(`http://127.0.0.1:${port}/json/version`);
        return r.ok ? true : undefined;
      },
      45_000,
    );
    const proxy = await startCdpProxy(port);
    this.closeProxy = proxy.close;
    this.browser = await chromium.connectOverCDP(`http://127.0.0.1:${proxy.port}`);
  }

  /** An AT-SPI client on the program's accessibility bus (needs withScreenReader). */
  atspi(): AtspiClient {
    if (!this.withScreenReader || !this.keyring) throw new Error('start the program withScreenReader first');
    return new AtspiClient(this.keyring.address, this.display.name);
  }

  /** Runs the program a second time with the same user environment and waits for that process to end. */
  async startSecond(args: string[] = []): Promise<{ code: number | null; stderr: string }> {
    const p = new Proc(this.binary(), args, this.env());
    const timer = setTimeout(() => p.child.kill('SIGKILL'), 20_000);
    const code = await p.exited;
    clearTimeout(timer);
    return { code, stderr: p.stderr };
  }

  private async pages(): Promise<Page[]> {
    return this.browser!.contexts().flatMap((c) => c.pages());
  }

  /** The page of the window with this label, once it has loaded the app. */
  async page(label: Label, timeoutMs = 30_000): Promise<Page> {
    const page = await waitFor(
      `the ${label} window's page`,
      async () => {
        for (const p of await this.pages()) {
          if (p.isClosed()) continue;
          const l = await p.evaluate(() => (window.halvernHost ? window.__HALVERN__?.label : undefined)).catch(() => undefined);
          if (l === label) return p;
        }
        return undefined;
      },
      timeoutMs,
    );
    this.recordConsole(label, page);
    return page;
  }

  /** What the pages printed, from the first time a test asked for each; attached to a failed test's report. */
  readonly pageConsole: string[] = [];
  private readonly recordedPages = new WeakSet<Page>();

  private recordConsole(label: Label, page: Page): void {
    if (this.recordedPages.has(page)) return;
    this.recordedPages.add(page);
    const start = Date.now();
    page.on('console', (message) =>
      this.pageConsole.push(`${label} +${Date.now() - start} ms ${message.type()}: ${message.text()}`),
    );
  }

  async hasPage(label: Label): Promise<boolean> {
    for (const p of await this.pages()) {
      if (p.isClosed()) continue;
      if ((await p.evaluate(() => window.__HALVERN__?.label).catch(() => undefined)) === label) return true;
    }
    return false;
  }

  /** Calls a host command from a window's page exactly as the app does; resolves to {ok, value|error}. */
  async invoke(label: Label, command: string, args: Record<string, unknown> = {}) {
    const page = await this.page(label);
    return page.evaluate(
      async ([c, a]) => {
        try {
          return { ok: true as const, value: await window.halvernHost.invoke(c, a) };
        } catch (e) {
          return { ok: false as const, error: (e as Error).message ?? String(e) };
        }
      },
      [command, args] as const,
    );
  }

  /** Starts recording a host event in a page; returns a reader of what arrived so far. */
  async recordEvents(label: Label, event: string): Promise<() => Promise<unknown[]>> {
    const page = await this.page(label);
    const key = `__events_${event.replace(/[^A-Za-z0-9]/g, '_')}`;
    await page.evaluate(
      async ([e, k]) => {
        const w = window as unknown as Record<string, unknown[]>;
        w[k] = [];
        await window.halvernHost.listen(e, (p) => w[k].push(p));
      },
      [event, key] as const,
    );
    return () => page.evaluate((k) => (window as unknown as Record<string, unknown[]>)[k], key);
  }

  async stop(): Promise<void> {
    await this.browser?.close().catch(() => {});
    this.browser = undefined;
    await this.closeProxy?.();
    this.closeProxy = undefined;
    await this.proc?.stop();
    if (this.adoptedPid !== undefined) await stopPid(this.adoptedPid);
    this.adoptedPid = undefined;
  }

  async dispose(): Promise<void> {
    await this.stop();
    await this.keyring?.stop();
    fs.rmSync(this.home, { recursive: true, force: true });
  }
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** The id of a running process whose program is `file`, if any. */
function pidRunning(file: string): number | undefined {
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readlinkSync(`/proc/${entry}/exe`) === file) return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  return undefined;
}

async function stopPid(pid: number): Promise<void> {
  const alive = () => fs.existsSync(`/proc/${pid}`) && !fs.readFileSync(`/proc/${pid}/stat`, 'utf8').includes(') Z ');
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    return;
  }
  const end = Date.now() + 5_000;
  while (alive() && Date.now() < end) await sleep(100);
  if (alive()) process.kill(pid, 'SIGKILL');
}
