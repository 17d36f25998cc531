import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { performance } from 'node:perf_hooks';

/**
 * The event source both readers share: plain HTTP/1.1 server-sent events on loopback, one port per stream so the
 * engine's six-connections-per-host limit does not throttle its own EventSource (the relay does not need it).
 *
 * GET /stream?count=N&interval=MS&pad=BYTES
 *   interval > 0: N events, one every MS milliseconds (latency runs);
 *   interval = 0: N events as fast as the socket takes them (throughput runs).
 * Every event's data is {"t": wall-clock ms (sub-ms precision) at the write, "n": index, "p": padding}; the
 * server closes the body after the last one.
 */
export class SseSource {
  private servers: http.Server[] = [];
  readonly ports: number[] = [];

  static async start(portCount: number): Promise<SseSource> {
    const s = new SseSource();
    for (let i = 0; i < portCount; i++) {
      const server = http.createServer((req, res) => s.serve(req, res));
      await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
      s.servers.push(server);
      s.ports.push((server.address() as AddressInfo).port);
    }
    return s;
  }

  url(stream: number, query: { count: number; interval: number; pad: number }, samePort = false): string {
    const port = this.ports[samePort ? 0 : stream % this.ports.length];
    return `http://127.0.0.1:${port}/stream?count=${query.count}&interval=${query.interval}&pad=${query.pad}&s=${stream}`;
  }

  private serve(req: http.IncomingMessage, res: http.ServerResponse): void {
    const q = new URL(req.url ?? '/', 'http://x').searchParams;
    if (!req.url?.startsWith('/stream')) {
      res.writeHead(404, { 'Access-Control-Allow-Origin': '*' }).end();
      return;
    }
    const count = Number(q.get('count') ?? 100);
    const interval = Number(q.get('interval') ?? 0);
    const pad = 'x'.repeat(Number(q.get('pad') ?? 0));
    req.socket.setNoDelay(true);
    res.writeHead(200, {
      'Content-Type': 'text/event-stream',
      'Cache-Control': 'no-cache',
      'Access-Control-Allow-Origin': '*',
    });
    res.flushHeaders();
    let n = 0;
    let closed = false;
    res.on('close', () => (closed = true));
    const event = () => `id: ${n}\ndata: {"t":${performance.timeOrigin + performance.now()},"n":${n},"p":"${pad}"}\n\n`;

    if (interval > 0) {
      const timer = setInterval(() => {
        if (closed) return clearInterval(timer);
        res.write(event());
        if (++n >= count) {
          clearInterval(timer);
          res.end();
        }
      }, interval);
      return;
    }
    const pump = () => {
      while (!closed && n < count) {
        const more = res.write(event());
        n++;
        if (!more) {
          res.once('drain', pump);
          return;
        }
      }
      if (!closed) res.end();
    };
    pump();
  }

  async stop(): Promise<void> {
    for (const s of this.servers) {
      s.closeAllConnections();
      await new Promise((resolve) => s.close(resolve));
    }
  }
}
