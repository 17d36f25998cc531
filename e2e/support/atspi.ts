import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { e2eDir } from './paths';
import { Proc, waitFor } from './processes';

const run = promisify(execFile);
// Debian's pyatspi belongs to the system's Python, whatever python3 comes first on the PATH.
const python = '/usr/bin/python3';
const client = path.join(e2eDir, 'support', 'atspi-client.py');

/** One object of an application's accessible tree, as a screen reader reads it over AT-SPI. */
export interface AxNode {
  role: string;
  name: string;
  children: AxNode[];
}

/** One AT-SPI event of the application, as a screen reader hears it. */
export interface AxEvent {
  type: string;
  role: string;
  name: string;
  text: string;
}

/**
 * Says on a session bus what a desktop with a screen reader says: the accessibility bus is on
 * (org.a11y.Status.IsEnabled). Asking for org.a11y.Bus starts the bus launcher on that session bus. Call before the
 * program starts: the toolkit reads the switch once, at start-up.
 */
export async function switchOnAccessibilityBus(sessionBus: string): Promise<void> {
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: sessionBus };
  await waitFor(
    'the accessibility bus to switch on',
    async () => {
      await run(
        'gdbus',
        ['call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus', '--method',
          'org.freedesktop.DBus.Properties.Set', 'org.a11y.Status', 'IsEnabled', '<true>'],
        { env },
      );
      return true;
    },
    15_000,
  );
}

/** An AT-SPI client on the accessibility bus of one session bus. */
export class AtspiClient {
  constructor(
    private readonly sessionBus: string,
    private readonly display: string,
  ) {}

  private env(): NodeJS.ProcessEnv {
    return { ...process.env, DBUS_SESSION_BUS_ADDRESS: this.sessionBus, DISPLAY: this.display };
  }

  /** The application's whole tree as it is now; undefined while the application is not on the bus. */
  async tree(app = 'halvern'): Promise<AxNode | undefined> {
    const { stdout } = await run(python, [client, 'tree', app], { env: this.env(), maxBuffer: 64 * 1024 * 1024 });
    return (JSON.parse(stdout) as AxNode | null) ?? undefined;
  }

  /** Follows the application's events from now on; stop() the returned listener when done. */
  async listen(app = 'halvern'): Promise<AtspiListener> {
    const proc = new Proc(python, [client, 'listen', app], this.env());
    await proc.waitForOutput(/^ready$/m, 15_000);
    return new AtspiListener(proc);
  }
}

export class AtspiListener {
  constructor(private readonly proc: Proc) {}

  events(): AxEvent[] {
    return this.proc.stdout
      .split('\n')
      .filter((line) => line.startsWith('{'))
      .map((line) => JSON.parse(line) as AxEvent);
  }

  async stop(): Promise<void> {
    await this.proc.stop();
  }
}

/** Every node below (and including) `root` that matches. */
export function findAll(root: AxNode, match: (n: AxNode) => boolean): AxNode[] {
  const out: AxNode[] = [];
  const walk = (n: AxNode) => {
    if (match(n)) out.push(n);
    n.children.forEach(walk);
  };
  walk(root);
  return out;
}

/** The text a screen reader reads for a subtree: every name in it, in reading order. */
export function textOf(root: AxNode): string {
  return findAll(root, (n) => n.name !== '')
    .map((n) => n.name)
    .join(' ');
}

/** The tree as indented "[role] name" lines, for failure messages. */
export function outline(root: AxNode | undefined, depth = 0): string {
  if (!root) return '(not on the accessibility bus)';
  const line = `${'  '.repeat(depth)}[${root.role}] ${JSON.stringify(root.name)}`;
  return [line, ...root.children.map((c) => outline(c, depth + 1))].join('\n');
}
