import { sessionFileName } from '../session';
import { hostConfig } from '../host';
import { installFakeHost } from '../host/testing';
import { makeJwt } from '../testing';

/**
 * Development only (`vite` in a plain browser, where the program's bridge is absent): an in-memory host with a
 * signed-in session so the frame can be worked on against a service at the development API address. Query
 * parameters: `signed-out` starts at the sign-in screen, `window=widget` plays the widget window, `capture=1`
 * plays a system that can hide windows from screen capture, `api=<url>` points at another service address. Never part of a production build.
 */
export function installDevHost(): void {
  const params = new URLSearchParams(window.location.search);
  const host = installFakeHost({
    label: params.get('window') === 'widget' ? 'widget' : 'main',
    config: params.has('api') ? { apiBaseUrl: params.get('api')!, webAppBaseUrl: params.get('api')! } : {},
    credentialStore: false,
    windows: ['main', 'widget'],
  });
  window.__HALVERN__!.platform.captureProtectionSupported = params.get('capture') === '1';
  host.handle('deep-link|get_current', () => null);
  // Browser-local preferences can be preset from the address: scheme=light, lang=el, sidebar=collapsed.
  const presets: [string, string | null][] = [
    ['halvern-desktop-color-scheme', params.get('scheme')],
    ['halvern-lang', params.get('lang')],
    ['halvern-desktop-sidebar-collapsed', params.has('sidebar') ? String(params.get('sidebar') === 'collapsed') : null],
  ];
  for (const [key, value] of presets) if (value !== null) localStorage.setItem(key, value);
  if (params.has('signed-out')) return;

  const expiry = Date.now() + 12 * 60 * 60 * 1000;
  host.seedFile(sessionFileName(hostConfig().apiBaseUrl), {
    session: {
      deviceToken: 'dev-device-token',
      deviceTokenApiUrl: hostConfig().apiBaseUrl,
      userId: 'dev-user',
      cachedAccessToken: makeJwt({ sub: 'dev-user', exp: expiry / 1000 }),
      cachedTokenExpiry: expiry,
      user: { userId: 'dev-user', email: 'maya.okafor@northwind.example', firstName: 'Maya', lastName: 'Okafor' },
      workspaces: [
        { organizationId: 'org-northwind', name: 'Northwind Sales', slug: 'northwind', roleTitle: 'Account Executive' },
        { organizationId: 'org-globex', name: 'Globex EMEA', slug: 'globex', roleTitle: 'Member' },
      ],
      orgId: 'org-northwind',
    },
  });
}
