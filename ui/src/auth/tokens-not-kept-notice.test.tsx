import { act, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, uninstallFakeHost } from '../host/testing';
import { renderWithProviders } from '../testing';
import { SessionRecordStore } from '../session';
import { TokensNotKeptNotice } from './tokens-not-kept-notice';

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  uninstallFakeHost();
  vi.restoreAllMocks();
});

describe('TokensNotKeptNotice', () => {
  it('tells the user while the credential store fails, and goes once it works again', async () => {
    const host = installFakeHost();
    let failing = true;
    host.handle('secrets|set', (a) => {
      if (failing) throw new Error('credential store refused access: locked');
      host.secrets.set(String(a.key), String(a.value));
      return null;
    });
    const records = new SessionRecordStore(() => 'session-test.json', 1_000, 60_000);
    renderWithProviders(<TokensNotKeptNotice records={records} />);
    expect(screen.queryByRole('alert')).toBeNull();

    await act(() => records.update({ deviceToken: 'device-secret' }));
    expect(screen.getByRole('alert')).toHaveTextContent(
      "Your sign-in can't be saved on this computer right now, so you'll need to sign in again after Halvern restarts.",
    );

    failing = false;
    await act(() => records.update({ orgId: 'org-1' }));
    expect(screen.queryByRole('alert')).toBeNull();
    records.forgetCredentialStoreState();
  });
});
