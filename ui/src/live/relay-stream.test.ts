import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SseMessage } from '../host';
import { type FakeHost, installFakeHost, uninstallFakeHost } from '../host/testing';
import {
  openRelayStream,
  SSE_ERROR_EVENT,
  SSE_OPEN_EVENT,
  type SseWindowEventDetail,
  type StreamError,
} from './relay-stream';
import { fakeRelay, message } from './testing/fake-relay';

const URL = 'http://127.0.0.1:4010/live-session/evt-1/stream/transcript?organizationId=org-1';

let host: FakeHost;

beforeEach(() => {
  host = installFakeHost();
});

afterEach(() => {
  uninstallFakeHost();
  vi.restoreAllMocks();
});

function open(signal: AbortSignal, lastEventId?: string) {
  const seen = { messages: [] as SseMessage[], opens: 0, errors: [] as StreamError[] };
  const done = openRelayStream({
    url: URL,
    token: 'tok-1',
    signal,
    lastEventId,
    onMessage: (m) => seen.messages.push(m),
    onOpen: () => (seen.opens += 1),
    onError: (e) => seen.errors.push(e),
  });
  return { seen, done };
}

function windowEvents() {
  const events: [string, SseWindowEventDetail][] = [];
  const record = (e: Event) => events.push([e.type, (e as CustomEvent<SseWindowEventDetail>).detail]);
  window.addEventListener(SSE_OPEN_EVENT, record);
  window.addEventListener(SSE_ERROR_EVENT, record);
  return events;
}

describe('openRelayStream', () => {
  it('listens before connecting, relays the stream in order and unlistens when it is over', async () => {
    let listenersAtConnect: number[] = [];
    const relay = fakeRelay(host, (_, call) => {
      listenersAtConnect = ['message', 'open', 'error'].map((s) => host.listenerCount(`sse:${call.streamId}:${s}`));
      return { messages: [message('transcript.chunk', { chunkSeq: 1 }, '1'), message('transcript.chunk', { chunkSeq: 2 })] };
    });
    const { seen, done } = open(new AbortController().signal, '41');
    await done;

    expect(listenersAtConnect).toEqual([1, 1, 1]);
    const [call] = relay.connects;
    expect(call).toMatchObject({ url: URL, token: 'tok-1', lastEventId: '41' });
    expect(call.streamId).toMatch(/^[0-9a-f-]{36}$/);
    expect(seen.opens).toBe(1);
    expect(seen.messages).toEqual([
      { id: '1', event: 'transcript.chunk', data: '{"chunkSeq":1}' },
      { id: null, event: 'transcript.chunk', data: '{"chunkSeq":2}' },
    ]);
    expect(['message', 'open', 'error'].map((s) => host.listenerCount(`sse:${call.streamId}:${s}`))).toEqual([0, 0, 0]);
  });

  it('sends a null last event id when there is none and a fresh stream id each time', async () => {
    const relay = fakeRelay(host, () => ({}));
    await open(new AbortController().signal).done;
    await open(new AbortController().signal).done;
    expect(relay.connects.map((c) => c.lastEventId)).toEqual([null, null]);
    expect(relay.connects[0].streamId).not.toBe(relay.connects[1].streamId);
  });

  it('sends no sse_connect when cancelled during the listener registration', async () => {
    fakeRelay(host, () => ({}));
    const controller = new AbortController();
    const { done } = open(controller.signal);
    controller.abort();
    await done;
    expect(host.callsTo('sse_connect')).toHaveLength(0);
    expect(host.callsTo('sse_disconnect')).toHaveLength(0);
  });

  it('disconnects on cancel and drops what arrives afterwards', async () => {
    const relay = fakeRelay(host, () => ({ hold: true }));
    const controller = new AbortController();
    const { seen, done } = open(controller.signal);
    await vi.waitFor(() => expect(relay.connects).toHaveLength(1));
    const { streamId } = relay.connects[0];
    relay.send(streamId, message('transcript.chunk', { chunkSeq: 1 }));
    controller.abort();
    relay.send(streamId, message('transcript.chunk', { chunkSeq: 2 }));
    await done;
    expect(host.callsTo('sse_disconnect')).toEqual([{ streamId }]);
    expect(seen.messages).toHaveLength(1);
  });

  it.each([
    ['a 401', 'SSE_UNAUTHORIZED', 'SSE_UNAUTHORIZED'],
    ['another status', 'SSE request failed: 404 Not Found', null],
  ])('turns %s into a stream error and tells the window', async (_, text, code) => {
    fakeRelay(host, () => ({ fail: text }));
    const events = windowEvents();
    const { seen, done } = open(new AbortController().signal);
    await done;
    expect(seen.errors.map((e) => [e.message, e.code])).toEqual([[text, code]]);
    expect(events).toEqual([[SSE_ERROR_EVENT, { url: URL, error: seen.errors[0] }]]);
  });

  it('announces an open to the window before calling back', async () => {
    fakeRelay(host, () => ({}));
    const events = windowEvents();
    await open(new AbortController().signal).done;
    expect(events).toEqual([[SSE_OPEN_EVENT, { url: URL, error: null }]]);
  });

  it('reports a rejected sse_connect as a stream error, unless cancelled', async () => {
    // No relay in this host: the command is unknown.
    const first = open(new AbortController().signal);
    await first.done;
    expect(first.seen.errors.map((e) => e.message)).toEqual(['Command sse_connect not found']);

    let reject!: (error: Error) => void;
    host.handle('sse_connect', () => new Promise((_, r) => (reject = r)));
    const controller = new AbortController();
    const second = open(controller.signal);
    await vi.waitFor(() => expect(host.callsTo('sse_connect')).toHaveLength(2));
    controller.abort();
    reject(new Error('gone'));
    await second.done;
    expect(second.seen.errors).toEqual([]);
  });
});
