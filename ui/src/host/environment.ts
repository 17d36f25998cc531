/**
 * What the host tells the page before any of the page's scripts run (`window.__HALVERN__`). A page opened outside
 * the program (plain `vite` in a browser, or tests) has none of it and gets the development defaults.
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

const DEV_CONFIG: HostConfig = {
  apiBaseUrl: 'http://127.0.0.1:4010',
  webAppBaseUrl: 'http://127.0.0.1:4010',
  updateManifestUrl: '',
  analyticsKey: '',
};

function injected(): HalvernGlobal | undefined {
  return typeof window === 'undefined' ? undefined : window.__HALVERN__;
}

/** The build-time settings, without a trailing slash on the two base URLs. */
export function hostConfig(): HostConfig {
  const config = { ...DEV_CONFIG, ...injected()?.config };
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
