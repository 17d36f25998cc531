import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { WebSocket, WebSocketServer } from 'ws';

/**
 * A small DevTools-protocol proxy between Playwright and the program's engine. Playwright sends
 * Browser.setDownloadBehavior while connecting, which the embedded engine refuses; the proxy answers that one
 * call with an empty result and passes everything else through unchanged.
 */
export async function startCdpProxy(upstreamPort: number): Promise<{ port: number; close: () => Promise<void> }> {
  const upstream = `127.0.0.1:${upstreamPort}`;
  const sockets = new Set<WebSocket>();

  const server = http.createServer(async (req, res) => {
    try {
      const r = await fetch(`http://${upstream}${req.url}`);
      let body = await r.text();
      // Point every debugger URL at the proxy instead of the engine.
      const self = `127.0.0.1:${(server.address() as AddressInfo).port}`;
      body = body.split(upstream).join(self);
      res.writeHead(r.status, { 'content-type': r.headers.get('content-type') ?? 'application/json' });
      res.end(body);
    } catch (e) {
      res.writeHead(502);
      res.end(String(e));
    }
  });

  const wss = new WebSocketServer({ server });
  wss.on('connection', (client, req) => {
    const target = new WebSocket(`ws://${upstream}${req.url}`, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
    sockets.add(client);
    sockets.add(target);
    const queue: string[] = [];
    target.on('open', () => {
      for (const m of queue.splice(0)) target.send(m);
    });
    client.on('message', (data) => {
      const text = data.toString();
      try {
        const msg = JSON.parse(text) as { id?: number; method?: string; sessionId?: string };
        if (msg.method === 'Browser.setDownloadBehavior') {
          const reply: Record<string, unknown> = { id: msg.id, result: {} };
          if (msg.sessionId) reply.sessionId = msg.sessionId;
          client.send(JSON.stringify(reply));
          return;
        }
      } catch {
        // not JSON: pass through
      }
      if (target.readyState === WebSocket.OPEN) target.send(text);
      else queue.push(text);
    });
    target.on('message', (data) => {
      if (client.readyState === WebSocket.OPEN) client.send(data.toString());
    });
    const closeBoth = () => {
      client.close();
      target.close();
    };
    client.on('close', closeBoth);
    target.on('close', closeBoth);
    client.on('error', closeBoth);
    target.on('error', closeBoth);
  });

  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: (server.address() as AddressInfo).port,
    close: async () => {
      for (const s of sockets) s.terminate();
      wss.close();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
