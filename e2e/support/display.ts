import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { Proc, waitFor } from './processes';

const run = promisify(execFile);

/**
 * A private virtual display for one test, with a window manager (so focus, stacking and minimising behave as on a
 * desktop) and a system tray host (so the program's tray icon has somewhere to live).
 */
export class Display {
  private procs: Proc[] = [];
  name = '';

  static async start(): Promise<Display> {
    const d = new Display();
    const xvfb = new Proc('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], process.env);
    d.procs.push(xvfb);
    const m = await xvfb.waitForOutput(/^(\d+)\s*$/m, 20_000);
    d.name = `:${m[1]}`;
    const env = { ...process.env, DISPLAY: d.name };
    d.procs.push(new Proc('openbox', ['--sm-disable'], env));
    d.procs.push(new Proc('trayer', ['--edge', 'bottom', '--align', 'right', '--widthtype', 'request', '--height', '24'], env));
    await waitFor('the tray host', async () => ((await d.trayWindow()) ? true : undefined), 15_000);
    return d;
  }

  async xdotool(...args: string[]): Promise<string> {
    const { stdout } = await run('xdotool', args, { env: { ...process.env, DISPLAY: this.name } });
    return stdout.trim();
  }

  /** The tray host's window, whose embedded child is the program's tray icon. */
  async trayWindow(): Promise<string | undefined> {
    try {
      const ids = await this.xdotool('search', '--classname', 'panel');
      return ids.split('\n').filter(Boolean)[0];
    } catch {
      return undefined;
    }
  }

  /** X windows whose title matches exactly, visible ones only. */
  async visibleWindows(title: string): Promise<string[]> {
    try {
      const ids = await this.xdotool('search', '--onlyvisible', '--name', `^${title}$`);
      return ids.split('\n').filter(Boolean);
    } catch {
      return [];
    }
  }

  async geometry(windowId: string): Promise<{ x: number; y: number; width: number; height: number }> {
    const out = await this.xdotool('getwindowgeometry', '--shell', windowId);
    const get = (k: string) => Number(out.match(new RegExp(`^${k}=(\\d+)`, 'm'))?.[1]);
    return { x: get('X'), y: get('Y'), width: get('WIDTH'), height: get('HEIGHT') };
  }

  async stop(): Promise<void> {
    for (const p of this.procs.reverse()) await p.stop();
  }
}
