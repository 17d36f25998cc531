import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { Proc, waitFor } from './processes';

const run = promisify(execFile);

/** One Notify call as the program sent it over the session bus. */
export interface NotifyCall {
  appName: string;
  summary: string;
  body: string;
  actions: string[];
  hints: Record<string, string>;
}

const DUNSTRC = `[global]
    width = 420
    height = 200
    origin = top-right
    offset = 24x24
    font = DejaVu Sans 11
    markup = full
    format = "<b>%s</b>\\n%b"
    padding = 12
    horizontal_padding = 14
    frame_width = 1
    frame_color = "#3b5bdb"
    separator_height = 2
    show_indicators = no
    show_age_threshold = -1
    mouse_left_click = do_action, close_current

[urgency_normal]
    background = "#ffffff"
    foreground = "#1a1b1e"
    timeout = 0
`;

/** Reads the Notify calls out of dbus-monitor's text output (one block per call, arguments one per line). */
export function parseNotifyCalls(monitorOutput: string): NotifyCall[] {
  const calls: NotifyCall[] = [];
  for (const block of monitorOutput.split(/\n(?=\S)/)) {
    if (!block.startsWith('method call') || !/member=Notify\b/.test(block)) continue;
    const strings: string[] = [];
    const arrays: string[][] = [];
    let current: string[] | null = null;
    for (const line of block.split('\n').slice(1)) {
      const s = line.match(/^\s*(?:variant\s+)?string "(.*)"$/);
      if (/^\s*array \[/.test(line)) current = [];
      else if (/^\s*\]$/.test(line) && current) {
        arrays.push(current);
        current = null;
      } else if (s) (current ?? strings).push(s[1]);
    }
    const [appName = '', , summary = '', body = ''] = strings;
    const hintList = arrays[1] ?? [];
    const hints: Record<string, string> = {};
    for (let i = 0; i + 1 < hintList.length; i += 2) hints[hintList[i]] = hintList[i + 1];
    calls.push({ appName, summary, body, actions: arrays[0] ?? [], hints });
  }
  return calls;
}

/**
 * A real notification daemon (dunst) on the program's private session bus and display, with a monitor that
 * records every Notify call, so a test sees what the program asked for and clicks what the user would.
 */
export class NotificationDaemon {
  private constructor(
    private readonly env: NodeJS.ProcessEnv,
    private dunst: Proc | null,
    private readonly monitor: Proc,
  ) {}

  static async start(busAddress: string, display: string, home: string): Promise<NotificationDaemon> {
    const env = { ...process.env, DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: busAddress };
    const monitor = new Proc('dbus-monitor', ['--address', busAddress, "interface='org.freedesktop.Notifications'"], env);
    await monitor.waitForOutput(/NameAcquired|NameLost/, 10_000);
    const config = path.join(home, 'dunstrc');
    fs.writeFileSync(config, DUNSTRC);
    const dunst = new Proc('dunst', ['-config', config], env);
    const d = new NotificationDaemon(env, dunst, monitor);
    await waitFor('the notification daemon', async () => ((await d.dunstctl('is-paused')) ? true : undefined), 15_000);
    return d;
  }

  /** Every Notify call seen so far, oldest first. */
  notifyCalls(): NotifyCall[] {
    return parseNotifyCalls(this.monitor.stdout);
  }

  /** How many notifications the daemon shows now. */
  async displayed(): Promise<number> {
    return Number(await this.dunstctl('count', 'displayed'));
  }

  /** Clicks the body of the notification on top as the configured left click does: its "default" action, then
   *  the notification closes. */
  async clickBody(): Promise<void> {
    await this.dunstctl('action', '0');
    await this.dunstctl('close');
  }

  /** The daemon goes away (crashes, or the desktop session's daemon is replaced); the monitor stays. */
  async kill(): Promise<void> {
    await this.dunst?.stop('SIGKILL');
    this.dunst = null;
  }

  async stop(): Promise<void> {
    await this.kill();
    await this.monitor.stop();
  }

  private async dunstctl(...args: string[]): Promise<string> {
    const { stdout } = await run('dunstctl', args, { env: this.env, timeout: 10_000 });
    return stdout.trim();
  }
}
