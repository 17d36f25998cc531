import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { Proc, waitFor } from './processes';
import { xwdPixels, xwdToPng, type Crop, type Pixels } from './xwd-png';

const run = promisify(execFile);

/**
 * A private virtual display for one test, with a window manager (so focus, stacking and minimising behave as on a
 * desktop) and a system tray host (so the program's tray icon has somewhere to live).
 */
export class Display {
  private procs: Proc[] = [];
  name = '';
  /** Where Xvfb keeps its screen as an X window dump, for screenshots of what is outside the pages. */
  private framebufferDir = fs.mkdtempSync(path.join(os.tmpdir(), 'halvern-fb-'));

  static async start(): Promise<Display> {
    const d = new Display();
    const xvfb = new Proc(
      'Xvfb',
      ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-fbdir', d.framebufferDir],
      process.env,
    );
    d.procs.push(xvfb);
    const m = await xvfb.waitForOutput(/^(\d+)\s*$/m, 20_000);
    d.name = `:${m[1]}`;
    const env = { ...process.env, DISPLAY: d.name };
    d.procs.push(new Proc('openbox', ['--sm-disable'], env));
    // trayer now and then fails to claim the tray when it starts together with the window manager; start it again.
    for (let attempt = 1; ; attempt++) {
      const trayer = new Proc('trayer', ['--edge', 'bottom', '--align', 'right', '--widthtype', 'request', '--height', '24'], env);
      d.procs.push(trayer);
      const up = await waitFor('the tray host', async () => ((await d.trayWindow()) ? true : undefined), 5_000).catch(() => false);
      if (up) break;
      await trayer.stop();
      if (attempt === 3) throw new Error(`the tray host did not start: ${trayer.stderr}`);
    }
    return d;
  }

  /**
   * Starts a compositing window manager on the display (picom, drawing with XRender: Xvfb has no GPU), so that
   * translucent windows show what is behind them. Without one they come out black where they are see-through.
   * Call before the program opens the window that needs it.
   */
  async startCompositor(): Promise<void> {
    const env = { ...process.env, DISPLAY: this.name };
    const picom = new Proc('picom', ['--config', '/dev/null', '--backend', 'xrender', '--no-fading-openclose'], env);
    this.procs.push(picom);
    // picom maps a small window of its own once it composites.
    await waitFor(
      'the compositor',
      async () => {
        if (!picom.running) throw new Error(`picom ended: ${picom.stderr}`);
        return (await this.tree()).includes('"picom"') || undefined;
      },
      10_000,
    );
  }

  /** Clicks the program's tray icon (the only icon in the tray host) with a mouse button: 1 left, 3 right. */
  async clickTrayIcon(button: 1 | 3): Promise<void> {
    const panel = await this.trayWindow();
    if (!panel) throw new Error('no tray host');
    await this.xdotool('mousemove', '--window', panel, '12', '12', 'click', String(button));
  }

  /** Opens the tray menu and picks its n-th item (1-based) with the keyboard. */
  async chooseTrayMenuItem(n: number): Promise<void> {
    // The menu is a small popup window of the program; wait until it is mapped before typing into it. The icon may
    // not be embedded in the tray yet right after start, so click again until the menu shows.
    await waitFor(
      'the tray menu',
      async () => {
        if (await this.trayMenuOpen()) return true;
        await this.clickTrayIcon(3);
        // Done as soon as the menu maps; only a click the tray never got is repeated.
        return waitFor('the menu after a click', async () => ((await this.trayMenuOpen()) ? true : undefined), 3_000)
          .catch(() => undefined);
      },
      15_000,
    ).catch(async (e) => {
      throw new Error(`${(e as Error).message}\n${await this.tree()}`);
    });
    await this.xdotool('key', ...Array(n).fill('Down'), 'Return');
  }

  /** Whether the program's tray menu is showing: a mapped popup of the program, bigger than the tray icon. */
  async trayMenuOpen(): Promise<boolean> {
    const tree = await this.tree();
    return tree.split('\n').some((line) => {
      const m = line.match(/^\s*0x[0-9a-f]+ "halvern": \("halvern" "halvern"\)\s+(\d+)x(\d+)\+/);
      return !!m && Number(m[1]) > 60 && Number(m[1]) <= 300 && Number(m[2]) > 30 && Number(m[2]) <= 200;
    });
  }

  /** The window tree, for failure messages. */
  async tree(): Promise<string> {
    const { stdout } = await run('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: this.name } });
    return stdout.split('\n').filter((l) => !l.includes('has no name')).join('\n');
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

  /** Writes the screen (or a part of it) as a PNG: desktop notifications, the tray, several windows at once. */
  screenshot(file: string, crop?: Crop): void {
    const xwd = fs.readFileSync(path.join(this.framebufferDir, 'Xvfb_screen0'));
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, xwdToPng(xwd, crop));
  }

  /** The screen's pixels in a rectangle, as drawn after the compositor's last frame. */
  pixels(crop: Crop): Pixels {
    return xwdPixels(fs.readFileSync(path.join(this.framebufferDir, 'Xvfb_screen0')), crop);
  }

  async stop(): Promise<void> {
    for (const p of this.procs.reverse()) await p.stop();
    fs.rmSync(this.framebufferDir, { recursive: true, force: true });
  }
}
