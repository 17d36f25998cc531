import { spawn } from 'node:child_process';
import path from 'node:path';
import { Proc, waitFor } from './processes';

/**
 * A private session bus with an unlocked Secret Service (GNOME Keyring) for one test, so the program keeps its
 * tokens in a real credential store as it would on a desktop.
 */
export class Keyring {
  private constructor(
    private bus: Proc,
    private keyring: ReturnType<typeof spawn>,
    readonly address: string,
  ) {}

  static async start(home: string): Promise<Keyring> {
    const address = `unix:path=${path.join(home, 'runtime', 'bus')}`;
    const bus = new Proc('dbus-daemon', ['--session', '--nofork', '--nopidfile', `--address=${address}`, '--print-address=1'], process.env);
    // The bus says its address once it listens; as the keyring below, give a busy machine time.
    await bus.waitForOutput(/unix:path=/, 30_000);
    const env = { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data'), XDG_RUNTIME_DIR: path.join(home, 'runtime'), DBUS_SESSION_BUS_ADDRESS: address };
    const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], { env, stdio: ['pipe', 'ignore', 'ignore'] });
    // The password on standard input creates and unlocks the login keyring.
    keyring.stdin!.end('halvern-e2e');
    const k = new Keyring(bus, keyring, address);
    try {
      // First the daemon's own name on the bus. Asking the Secret Service anything before then would have the bus
      // start a second keyring by D-Bus activation (a locked one, with the bus's environment) that takes the name
      // from ours, and every probe below would then fail until the deadline. NameHasOwner starts nothing.
      await waitFor('the Secret Service on the private bus', async () => {
        const query = spawn('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus',
          'org.freedesktop.DBus.NameHasOwner', 'string:org.freedesktop.secrets'], { env, stdio: ['ignore', 'pipe', 'ignore'] });
        let out = '';
        query.stdout!.on('data', (d) => (out += d.toString()));
        await new Promise((resolve) => query.on('exit', resolve));
        return /boolean true/.test(out) ? true : undefined;
      }, 45_000);
      await waitFor('the Secret Service', async () => {
        const probe = spawn('secret-tool', ['store', '--label=probe', 'halvern-e2e', 'probe'], { env, stdio: ['pipe', 'ignore', 'ignore'] });
        probe.stdin!.end('probe');
        const code = await new Promise<number | null>((resolve) => probe.on('exit', resolve));
        return code === 0 ? true : undefined;
        // A busy machine (two cores, several engines starting) has taken longer than 15 s here.
      }, 45_000);
    } catch (e) {
      // Nobody else holds these yet: a keyring that never came up must not outlive the test.
      await k.stop();
      throw e;
    }
    return k;
  }

  async stop(): Promise<void> {
    this.keyring.kill('SIGTERM');
    await this.bus.stop();
  }
}
