import path from 'node:path';
import { Proc } from './processes';
import { buildDir } from './paths';

/** One demo coaching service per test, on a port of its own, driven through its control API. */
export class DemoService {
  private constructor(
    private proc: Proc,
    readonly port: number,
  ) {}

  get url(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  /** Starts the service on a free port, or on `port` (a release build's compiled-in address). */
  static async start(args: string[] = [], port = 0): Promise<DemoService> {
    const bin = path.join(buildDir(), 'demo-service', 'halvern-demo-service');
    const proc = new Proc(bin, ['--port', String(port), ...args], process.env);
    const m = await proc.waitForOutput(/listening on http:\/\/127\.0\.0\.1:(\d+)/, 20_000);
    return new DemoService(proc, Number(m[1]));
  }

  /** Calls the control API: POST with a JSON body, or GET when body is undefined. */
  async control<T = unknown>(pathAndQuery: string, body?: unknown): Promise<T> {
    const r = await fetch(`${this.url}/__control/${pathAndQuery}`, {
      method: body === undefined ? 'GET' : 'POST',
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await r.text();
    if (!r.ok) throw new Error(`control ${pathAndQuery}: ${r.status} ${text}`);
    return (text ? JSON.parse(text) : null) as T;
  }

  async stop(): Promise<void> {
    await this.proc.stop();
  }
}
