import net from 'node:net';
import type { Page } from '@playwright/test';
import type { DemoService } from '../support/demo-service';
import { expect, test } from '../support/fixtures';
import { type Chunk, dockTipText, expectTranscript, startPausedCall, tipCount } from '../support/live-page';
import { serviceStream } from '../support/service-stream';
import { signIn } from '../support/sign-in';

// The live streams end to end: the demo service plays a paused scripted call one step at a time, the host's relay
// holds the streams, and the live session page shows what it made of them. What the page shows is compared
// with what the service sends to a reader of its own.

const MEETING = 'evt_discovery_acme';
const ORG = 'org_northwind';
const TRANSCRIPT_PATH = `/live-session/${MEETING}/stream/transcript`;
const COACHING_PATH = `/live-session/${MEETING}/stream/coaching`;

test.describe.configure({ timeout: 180_000 });

interface JournalRequest {
  seq: number;
  path: string;
  target: string;
  headers: Record<string, string>;
  status: number;
  fault?: { mode: string };
  /** For a stream: the whole events it has written so far. */
  eventsDelivered?: number;
}

function header(request: JournalRequest, name: string): string | undefined {
  const key = Object.keys(request.headers).find((k) => k.toLowerCase() === name.toLowerCase());
  return key === undefined ? undefined : request.headers[key];
}

/** The requests the program made to a path (the test's own direct reads left out), oldest first. */
async function requestsTo(service: DemoService, path: string): Promise<JournalRequest[]> {
  const all = await service.control<JournalRequest[]>(`requests?path=${encodeURIComponent(path)}`);
  return all.filter((r) => !r.target.includes('access_token='));
}

/**
 * Where a chain of transcript requests, as the service saw them, went wrong: each must ask from where the one before
 * left off, its Last-Event-ID plus what it delivered (event ids are the lines' numbers). Qt's HTTP layer may send a
 * GET again by itself when its connection dies at once: seen here about one run in four, the same request reached
 * the service a second time 3 ms after the first, on a new connection, while the page logged one attempt that got
 * its two lines and the cut in the same millisecond (the relay abandons such a repeat). The repeat carries the same
 * Last-Event-ID and cannot be told apart by what it delivered (the service counts what it wrote, not what arrived),
 * so a repeat of the last resume point is allowed here; whether the page itself opened two connections from one
 * point is checked on the page's side (`pageAttempts`).
 */
function resumeFaults(requests: JournalRequest[]): string[] {
  const faults: string[] = [];
  let from = Number(header(requests[0], 'Last-Event-ID'));
  let leftOff = from + (requests[0].eventsDelivered ?? NaN);
  for (let i = 1; i < requests.length; i++) {
    const asked = Number(header(requests[i], 'Last-Event-ID'));
    const delivered = requests[i].eventsDelivered ?? NaN;
    if (asked === from) {
      leftOff = Math.max(leftOff, asked + delivered);
      continue;
    }
    if (asked !== leftOff) faults.push(`request ${i} asked from ${asked}; the ones before left off at ${leftOff}`);
    from = asked;
    leftOff = asked + delivered;
  }
  return faults;
}

/**
 * The transcript connections the page itself opened, from its own log: the resume point of each attempt and where
 * the one before it ended (`[sse:transcript] connect attempt=1 lastSeq=0`, `… disconnected attempt=1 lastSeq=2`).
 */
function pageAttempts(pageConsole: string[]): { asked: number[]; endedAt: number[] } {
  const asked: number[] = [];
  const endedAt: number[] = [];
  for (const line of pageConsole) {
    const connect = /\[sse:transcript\] (?:re)?connect attempt=\d+ lastSeq=(\d+)/.exec(line);
    if (connect) asked.push(Number(connect[1]));
    const ended = /\[sse:transcript\] disconnected attempt=\d+ lastSeq=(\d+)/.exec(line);
    if (ended) endedAt.push(Number(ended[1]));
  }
  return { asked, endedAt };
}

const buyers = (page: Page) => page.getByRole('list', { name: 'Buyers' }).getByRole('listitem');
const chunksOf = (stream: { of: (type: string) => unknown[] }) => stream.of('transcript.chunk') as Chunk[];

async function advance(service: DemoService, how: { chunks: number } | { steps: number } | { toEnd: true }) {
  await service.control('call/advance', how);
}

test.describe('live streams through the relay', () => {
  test('a scripted call reaches the live view: every line in order, tips as they are written, buyers', async ({
    halvern,
  }) => {
    const { page, transcript, coaching } = await startPausedCall(halvern);

    // The frame's live badge leads to the meeting once the service reports it live.
    await page.getByRole('button', { name: /^Live / }).click({ timeout: 40_000 });
    await expect(page).toHaveURL(new RegExp(`/live/${MEETING}$`));
    await expect(page.getByText('Waiting for conversation')).toBeVisible();

    await advance(halvern.service, { chunks: 5 });
    await expect.poll(() => transcript.of('transcript.chunk').length).toBe(5);
    await expectTranscript(page, chunksOf(transcript));
    // The buyers are in the session context panel.
    await page.getByRole('button', { name: 'Toggle session context' }).click();
    await expect(buyers(page)).toHaveCount(1);
    await expect(buyers(page)).toContainText(['Priya Natarajan']);

    // The sixth line draws the first tip: stop after its first two pieces to see it being written.
    await advance(halvern.service, { steps: 1 });
    await advance(halvern.service, { steps: 3 });
    await expect.poll(() => coaching.of('coaching.delta').length).toBe(2);
    const partial = coaching
      .of('coaching.delta')
      .map((d: { delta: string }) => d.delta)
      .join('');
    await expect(dockTipText(page)).toHaveText(partial);
    await expect(tipCount(page, 0)).toHaveText('00');

    // Through line 14: the first tip finishes, a second follows, a third is interrupted, Marcus joins the buyers.
    await advance(halvern.service, { chunks: 8 });
    await expect.poll(() => transcript.of('transcript.chunk').length).toBe(14);
    await expect.poll(() => coaching.of('coaching.interrupted').length).toBe(1);
    const turns = () => coaching.of('coaching.turn').map((t: { suggestionText: string }) => t.suggestionText);
    expect(turns()).toHaveLength(2);
    await expectTranscript(page, chunksOf(transcript));
    await expect(tipCount(page, 2)).toBeVisible();
    for (const tip of coaching.of('coaching.turn') as { suggestionText: string; transcriptAnchorSeq: number }[]) {
      await expect(page.locator(`[data-chunk-seq="${tip.transcriptAnchorSeq}"]`).getByRole('note')).toContainText(
        tip.suggestionText,
      );
    }
    await expect(buyers(page)).toHaveCount(2);
    await expect(buyers(page)).toContainText(['Priya Natarajan', 'Marcus Bell']);

    // All but the last line (the call ends with it, and the page then shows its post-call tab), then the end.
    await advance(halvern.service, { chunks: 22 });
    await expect.poll(() => transcript.of('transcript.chunk').length).toBe(36);
    await expectTranscript(page, chunksOf(transcript));
    await advance(halvern.service, { toEnd: true });
    await expect.poll(() => transcript.of('transcript.chunk').length).toBe(37);
    await expect.poll(() => coaching.events.some((e) => e.event === 'session.ended')).toBe(true);
    expect(turns()).toHaveLength(6);
    await expect(page.getByTestId('live-status')).toHaveText('Ended');

    // One transcript connection, asked from the start; the relay's headers as the service saw them.
    const transcriptRequests = await requestsTo(halvern.service, TRANSCRIPT_PATH);
    expect(transcriptRequests).toHaveLength(1);
    expect(header(transcriptRequests[0], 'Last-Event-ID')).toBe('0');
    expect(header(transcriptRequests[0], 'Accept')).toBe('text/event-stream');
    expect(header(transcriptRequests[0], 'Cache-Control')).toBe('no-cache');
    expect(header(transcriptRequests[0], 'Authorization')).toMatch(/^Bearer eyJ/);
    // The coaching stream never resumes by id.
    const coachingRequests = await requestsTo(halvern.service, COACHING_PATH);
    expect(coachingRequests.length).toBeGreaterThan(0);
    for (const request of coachingRequests) expect(header(request, 'Last-Event-ID')).toBeUndefined();

    transcript.close();
    coaching.close();
  });

  test('a transcript stream dropped mid-call resumes after its last line: none twice, none missing', async ({
    halvern,
  }) => {
    await halvern.start();
    const page = await signIn(halvern);
    await halvern.service.control('call/start', { paused: true });
    await advance(halvern.service, { chunks: 4 });
    const transcript = await serviceStream(halvern.service, TRANSCRIPT_PATH);
    // The program's next two connections break off after two whole events, in the middle of the third.
    await halvern.service.control('fail', { path: TRANSCRIPT_PATH, mode: 'drop', afterEvents: 2, count: 2 });

    await page.goto(`app://localhost/live/${MEETING}`);
    const transcriptRequests = async () => (await requestsTo(halvern.service, TRANSCRIPT_PATH)).length;
    await expect.poll(transcriptRequests, { timeout: 60_000 }).toBeGreaterThanOrEqual(3);
    await expect.poll(() => transcript.of('transcript.chunk').length).toBe(4);
    await expectTranscript(page, chunksOf(transcript));

    // The call goes on over the third connection.
    await advance(halvern.service, { chunks: 4 });
    await expect.poll(() => transcript.of('transcript.chunk').length).toBe(8);
    await expectTranscript(page, chunksOf(transcript));

    // The page resumed after the last line it had each time, and never opened two connections from one point: its
    // first attempt asked from the start and each later one from where the one before it ended.
    const attempts = pageAttempts(halvern.pageConsole);
    expect(attempts.asked.length).toBeGreaterThanOrEqual(2);
    expect(attempts.asked).toEqual([0, ...attempts.endedAt.slice(0, attempts.asked.length - 1)]);
    expect(attempts.endedAt[0]).toBe(2);

    // The service saw the same chain (with the network stack's own repeats, see resumeFaults): the first drop after
    // two lines, a resume from the second line, and the connection that is still open carries no fault.
    const requests = await requestsTo(halvern.service, TRANSCRIPT_PATH);
    expect(resumeFaults(requests)).toEqual([]);
    const ids = requests.map((r) => Number(header(r, 'Last-Event-ID')));
    expect(ids.slice(0, 1)).toEqual([0]);
    expect(ids).toContain(2);
    expect(new Set(ids)).toEqual(new Set(attempts.asked));
    const faults = requests.map((r) => r.fault?.mode ?? null);
    expect(faults.slice(0, 2)).toEqual(['drop', 'drop']);
    expect(faults.slice(2).every((fault) => fault === null)).toBe(true);
    transcript.close();
  });

  test('expired access tokens are renewed and both streams carry on where they were', async ({ halvern }) => {
    // The program reaches the service API over a link the test can cut, like a network that drops and comes back.
    const link = await Link.start(halvern.service.port);
    try {
      halvern.extraEnv.HALVERN_API_BASE_URL = link.url;
      await halvern.start();
      const page = await signIn(halvern);
      await halvern.service.control('call/start', { paused: true });
      await advance(halvern.service, { chunks: 3 });
      const transcript = await serviceStream(halvern.service, TRANSCRIPT_PATH);
      const coaching = await serviceStream(halvern.service, COACHING_PATH);

      await page.goto(`app://localhost/live/${MEETING}`);
      await expect.poll(() => transcript.of('transcript.chunk').length).toBe(3);
      await expectTranscript(page, chunksOf(transcript));
      // The frame's analysis watcher holds a coaching stream of its own.
      const coachingRequests = async () => (await requestsTo(halvern.service, COACHING_PATH)).length;
      await expect.poll(coachingRequests).toBeGreaterThanOrEqual(2);
      const [first] = await requestsTo(halvern.service, TRANSCRIPT_PATH);
      const expiredToken = header(first, 'Authorization');
      const since = (await halvern.service.control<JournalRequest[]>('requests')).at(-1)!.seq;

      // Every token issued so far stops working; then the connections break and new ones wait until both streams
      // have asked again, so each stream's own request carries the expired token.
      await halvern.service.control('expire-access-tokens', {});
      link.cutAndHold();
      await expect
        .poll(() => link.heldRequestLines(), { timeout: 60_000 })
        .toEqual(
          expect.arrayContaining([expect.stringContaining(TRANSCRIPT_PATH), expect.stringContaining(COACHING_PATH)]),
        );
      link.release();

      // The sixth line brings the first tip: both streams are live again with the new token.
      await advance(halvern.service, { chunks: 3 });
      await expect.poll(() => transcript.of('transcript.chunk').length).toBe(6);
      await expect.poll(() => coaching.of('coaching.turn').length).toBe(1);
      await expectTranscript(page, chunksOf(transcript), { timeout: 60_000 });
      await expect(tipCount(page, 1)).toBeVisible();
      await expect(dockTipText(page)).toHaveText(coaching.of('coaching.turn')[0].suggestionText);

      const after = (await halvern.service.control<JournalRequest[]>(`requests?since=${since}`)).filter(
        (r) => !r.target.includes('access_token='),
      );
      const exchanges = after.filter((r) => r.path === '/auth/device/token');
      expect(exchanges.length).toBeGreaterThan(0);
      expect(exchanges.every((r) => r.status === 200)).toBe(true);
      // The transcript's request held over the cut was refused for its expired token; after the refresh the stream
      // came back with the new one, resuming after the third line.
      const transcriptAfter = after.filter((r) => r.path === TRANSCRIPT_PATH);
      expect(transcriptAfter.map((r) => r.status)).toEqual([401, 200]);
      expect(header(transcriptAfter[0], 'Authorization')).toBe(expiredToken);
      expect(header(transcriptAfter[1], 'Authorization')).not.toBe(expiredToken);
      expect(transcriptAfter.map((r) => header(r, 'Last-Event-ID'))).toEqual(['3', '3']);
      // The coaching streams too (the page's and the watcher's, whose order is not certain).
      const coachingAfter = after.filter((r) => r.path === COACHING_PATH);
      expect(coachingAfter[0]).toMatchObject({ status: 401 });
      expect(header(coachingAfter[0], 'Authorization')).toBe(expiredToken);
      expect(coachingAfter.some((r) => r.status === 200 && header(r, 'Authorization') !== expiredToken)).toBe(true);

      transcript.close();
      coaching.close();
    } finally {
      await halvern.stop();
      await link.close();
    }
  });
});

/**
 * A TCP hop to the service that can break every open connection at once and hold the ones opened afterwards until
 * released, so a test decides exactly what reaches the service while "the network is down".
 */
class Link {
  private readonly open = new Set<net.Socket>();
  private readonly held: { socket: net.Socket; bytes: Buffer[]; onData: (b: Buffer) => void }[] = [];
  private holding = false;

  private constructor(
    private readonly server: net.Server,
    private readonly target: number,
  ) {}

  static async start(target: number): Promise<Link> {
    const server = net.createServer();
    const link = new Link(server, target);
    server.on('connection', (socket) => link.accept(socket));
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    return link;
  }

  get url(): string {
    return `http://127.0.0.1:${(this.server.address() as net.AddressInfo).port}`;
  }

  /** Breaks every connection and holds new ones. */
  cutAndHold(): void {
    this.holding = true;
    for (const socket of this.open) socket.destroy();
    this.open.clear();
  }

  /** The first line of what each held connection has sent so far, e.g. "GET /path HTTP/1.1". */
  heldRequestLines(): string[] {
    return this.held.map((h) => Buffer.concat(h.bytes).toString('latin1').split('\r\n')[0]).filter(Boolean);
  }

  /** Lets the held connections through, in the order they came, and stops holding. */
  release(): void {
    this.holding = false;
    for (const { socket, bytes, onData } of this.held.splice(0)) {
      socket.removeListener('data', onData);
      socket.pause();
      this.forward(socket, bytes);
    }
  }

  async close(): Promise<void> {
    this.cutAndHold();
    for (const { socket } of this.held.splice(0)) socket.destroy();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }

  private accept(socket: net.Socket): void {
    socket.on('error', () => socket.destroy());
    if (!this.holding) {
      this.forward(socket, []);
      return;
    }
    const entry = { socket, bytes: [] as Buffer[], onData: (b: Buffer) => entry.bytes.push(b) };
    socket.on('data', entry.onData);
    socket.on('close', () => {
      const at = this.held.indexOf(entry);
      if (at !== -1) this.held.splice(at, 1);
    });
    this.held.push(entry);
  }

  private forward(client: net.Socket, first: Buffer[]): void {
    const upstream = net.connect(this.target, '127.0.0.1');
    this.open.add(client);
    this.open.add(upstream);
    for (const bytes of first) upstream.write(bytes);
    client.pipe(upstream);
    upstream.pipe(client);
    const end = () => {
      client.destroy();
      upstream.destroy();
      this.open.delete(client);
      this.open.delete(upstream);
    };
    client.on('close', end);
    upstream.on('close', end);
    upstream.on('error', end);
  }
}
