/**
 * What the host tells the page before any of the page's scripts run (`window.__HALVERN__`). A page opened outside
 * the program has none of it: it gets no made-up service address, and the app says so instead of starting
 * (development's stand-in host and the tests' fake host inject their own).
 */

export type WindowLabel = 'main' | 'widget';

export interface HostConfig {
  apiBaseUrl: string;
  webAppBaseUrl: string;
  updateManifestUrl: string;
  analyticsKey: string;
}

export interface HostPlatform {
  os: string;
  /** False where the system cannot keep a window out of screen capture (Linux). */
  captureProtectionSupported: boolean;
}

/** The object registered on the page's web channel (see docs/bridge.md). */
export interface BridgeObject {
  invoke(callId: string, command: string, argsJson: string): void;
  reply: { connect(handler: (callId: string, ok: boolean, json: string) => void): void };
  event: { connect(handler: (name: string, json: string) => void): void };
  /** Several events of one name at once (a relayed stream's events of one network read): a JSON array of payloads. */
  events: { connect(handler: (name: string, jsonArray: string) => void): void };
}

export interface HalvernGlobal {
  label: WindowLabel;
  config: HostConfig;
  platform: HostPlatform;
  bridge: Promise<BridgeObject>;
}

declare global {
  interface Window {
    __HALVERN__?: HalvernGlobal;
  }
}

function injected(): HalvernGlobal | undefined {
  return typeof window === 'undefined' ? undefined : window.__HALVERN__;
}

/** Whether the host injected its settings; without them the app shows why it cannot start. */
export function hasHostConfig(): boolean {
  return injected()?.config !== undefined;
}

/** The build-time settings, without a trailing slash on the two base URLs. Throws when none were injected. */
export function hostConfig(): HostConfig {
  const config = injected()?.config;
  if (!config) throw new Error('no host configuration was injected');
  return {
    ...config,
    apiBaseUrl: config.apiBaseUrl.replace(/\/+$/, ''),
    webAppBaseUrl: config.webAppBaseUrl.replace(/\/+$/, ''),
  };
}

export function hostPlatform(): HostPlatform {
  return injected()?.platform ?? { os: 'unknown', captureProtectionSupported: false };
}

/** The calling window's label, or null when it cannot be read (such a window counts as not the main window). */
export function currentWindowLabel(): WindowLabel | null {
  const label = injected()?.label;
  return label === 'main' || label === 'widget' ? label : null;
}

export function hostBridge(): Promise<BridgeObject> | null {
  return injected()?.bridge ?? null;
}
