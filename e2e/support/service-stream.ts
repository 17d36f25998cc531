import { expect } from '@playwright/test';
import type { DemoService } from './demo-service';

export interface SseEvent {
  id: string | null;
  event: string;
  data: string;
}

/**
 * A stream of the service read directly (not through the program), from now on: everything the service sends to
 * any listener. The token goes in the query, which also tells these reads apart from the relay's in the journal.
 */
export async function serviceStream(service: DemoService, path: string, organizationId = 'org_northwind') {
  const { accessToken } = await service.control<{ accessToken: string }>('access-token', {});
  const abort = new AbortController();
  const response = await fetch(`${service.url}${path}?organizationId=${organizationId}&access_token=${accessToken}`, {
    signal: abort.signal,
  });
  expect(response.status).toBe(200);
  const events: SseEvent[] = [];
  void (async () => {
    const decoder = new TextDecoder();
    let buffer = '';
    try {
      for await (const bytes of response.body!) {
        buffer += decoder.decode(bytes as Uint8Array, { stream: true });
        let end: number;
        while ((end = buffer.indexOf('\n\n')) !== -1) {
          const block = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          const event: SseEvent = { id: null, event: 'message', data: '' };
          const data: string[] = [];
          for (const line of block.split('\n')) {
            const at = line.indexOf(':');
            if (at <= 0) continue;
            const value = line.slice(at + 1).replace(/^ /, '');
            if (line.startsWith('id:')) event.id = value;
            else if (line.startsWith('event:')) event.event = value;
            else if (line.startsWith('data:')) data.push(value);
          }
          if (data.length === 0) continue;
          event.data = data.join('\n');
          events.push(event);
        }
      }
    } catch {
      // aborted at the end of the test
    }
  })();
  return {
    events,
    of: (type: string) => events.filter((e) => e.event === type).map((e) => JSON.parse(e.data)),
    close: () => abort.abort(),
  };
}
