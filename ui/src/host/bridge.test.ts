import { afterEach, describe, expect, it, vi } from 'vitest';
import { createChannelTransport } from './transport';
import type { BridgeObject } from './environment';
import { HostError, isCommandNotFound } from './host-error';

/** A QWebChannel object double: records invocations, lets the test fire the reply and event signals. */
function channelObject() {
  const replies: ((callId: string, ok: boolean, json: string) => void)[] = [];
  const events: ((name: string, json: string) => void)[] = [];
  const batches: ((name: string, jsonArray: string) => void)[] = [];
  const invoked: { callId: string; command: string; argsJson: string }[] = [];
  const object: BridgeObject = {
    invoke: (callId, command, argsJson) => invoked.push({ callId, command, argsJson }),
    reply: { connect: (h) => replies.push(h) },
    event: { connect: (h) => events.push(h) },
    events: { connect: (h) => batches.push(h) },
  };
  return {
    object,
    invoked,
    reply: (callId: string, ok: boolean, json: string) => replies.forEach((h) => h(callId, ok, json)),
    event: (name: string, json: string) => events.forEach((h) => h(name, json)),
    batch: (name: string, jsonArray: string) => batches.forEach((h) => h(name, jsonArray)),
  };
}

afterEach(() => vi.restoreAllMocks());

describe('channel transport', () => {
  it('matches replies to calls by id, whatever their order', async () => {
    const channel = channelObject();
    const transport = createChannelTransport(Promise.resolve(channel.object));
    const first = transport.invoke('app|version', {});
    const second = transport.invoke('store|get', { path: 'settings.json', key: 'settings' });
    await vi.waitFor(() => expect(channel.invoked).toHaveLength(2));
    expect(JSON.parse(channel.invoked[1].argsJson)).toEqual({ path: 'settings.json', key: 'settings' });

    channel.reply(channel.invoked[1].callId, true, '{"a":1}');
    channel.reply(channel.invoked[0].callId, true, '"0.8.3"');
    await expect(first).resolves.toBe('0.8.3');
    await expect(second).resolves.toEqual({ a: 1 });
  });

  it('turns an error reply into a HostError with the host text', async () => {
    const channel = channelObject();
    const transport = createChannelTransport(Promise.resolve(channel.object));
    const call = transport.invoke('secrets|get', { key: 'k' });
    await vi.waitFor(() => expect(channel.invoked).toHaveLength(1));
    channel.reply(channel.invoked[0].callId, false, JSON.stringify('Command secrets|get not found'));
    const error = await call.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(HostError);
    expect((error as HostError).message).toBe('Command secrets|get not found');
    expect(isCommandNotFound(error)).toBe(true);
  });

  it('forgets an event name once its last listener is gone, so stream attempts leave nothing behind', async () => {
    const channel = channelObject();
    const listeners = new Map<string, Set<(payload: unknown) => void>>();
    const transport = createChannelTransport(Promise.resolve(channel.object), listeners);
    const keep = transport.subscribe('navigate-to-live', () => {});
    for (let attempt = 0; attempt < 50; attempt++) {
      const stops = ['open', 'message', 'error', 'close'].map((s) => transport.subscribe(`sse:s${attempt}:${s}`, () => {}));
      stops.forEach((stop) => stop());
      stops[0](); // a second unlisten changes nothing
    }
    const seen: unknown[] = [];
    const again = transport.subscribe('sse:s0:message', (p) => seen.push(p));
    const second = transport.subscribe('sse:s0:message', () => {});
    second();
    expect([...listeners.keys()]).toEqual(['navigate-to-live', 'sse:s0:message']);

    // A name that was dropped and listened to again still delivers.
    await Promise.resolve();
    channel.event('sse:s0:message', '{"data":"x"}');
    expect(seen).toEqual([{ data: 'x' }]);
    again();
    keep();
    expect(listeners.size).toBe(0);
  });

  it('delivers events to current listeners only', async () => {
    const channel = channelObject();
    const transport = createChannelTransport(Promise.resolve(channel.object));
    const seen: unknown[] = [];
    const stop = transport.subscribe('oauth://url', (p) => seen.push(p));
    await Promise.resolve();
    await Promise.resolve();
    channel.event('oauth://url', '"http://127.0.0.1:1/?a=1"');
    channel.event('other', 'null');
    stop();
    channel.event('oauth://url', '"late"');
    expect(seen).toEqual(['http://127.0.0.1:1/?a=1']);
  });

  it('hands each event of a batch to the listeners of that moment, in order, as if they came one by one', async () => {
    const channel = channelObject();
    const transport = createChannelTransport(Promise.resolve(channel.object));
    const first: unknown[] = [];
    const second: unknown[] = [];
    // The first listener stops after the second event, as a stream client does when it sees the stream's end.
    const stopFirst = transport.subscribe('sse:s1:message', (p) => {
      first.push(p);
      if (first.length === 2) stopFirst();
    });
    transport.subscribe('sse:s1:message', (p) => second.push(p));
    await Promise.resolve();
    await Promise.resolve();
    channel.batch('sse:s1:message', '[{"data":"a"},{"data":"b"},{"data":"c"}]');
    const complaint = vi.spyOn(console, 'error').mockImplementation(() => {});
    channel.batch('sse:s1:message', 'not json');
    expect(complaint).toHaveBeenCalledOnce();
    channel.event('sse:s1:message', '{"data":"d"}');
    expect(first).toEqual([{ data: 'a' }, { data: 'b' }]);
    expect(second).toEqual([{ data: 'a' }, { data: 'b' }, { data: 'c' }, { data: 'd' }]);
  });
});
