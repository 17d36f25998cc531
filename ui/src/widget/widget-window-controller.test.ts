import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { currentWindow } from '../host';
import { installFakeHost, uninstallFakeHost, type FakeHost } from '../host/testing';
import { settle } from '../testing';
import { fakeWidgetWindow } from './testing/fake-window';
import { WidgetWindowController } from './widget-window-controller';

// The window's behaviour as use-widget-window.test.tsx states it goes through the hook; here only what is about the
// controller's life: the host re-targets an open widget by rebuilding its page, so two controllers meet one window.

let host: FakeHost;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost({ label: 'widget' });
  localStorage.clear();
});

afterEach(() => {
  uninstallFakeHost();
  vi.useRealTimers();
  localStorage.clear();
});

it('a controller stopped by a re-target as it minimizes leaves the window to the next page', async () => {
  const { win } = fakeWidgetWindow(host);
  const left = new WidgetWindowController(currentWindow());
  left.start();
  await settle();
  left.toggle();
  left.stop();
  const next = new WidgetWindowController(currentWindow());
  next.start();
  await settle(100);
  expect(win).toMatchObject({ size: { width: 460, height: 240 }, min: { width: 350, height: 240 }, max: null });
  expect(left.getSnapshot().minimized).toBe(false);
  next.stop();
});
