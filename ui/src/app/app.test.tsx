import { QueryClient } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import { expect, it } from 'vitest';
import { hostConfig } from '../host';
import { App } from './app';

// A page without the host's settings used to fall back to a made-up service address; it now says what is wrong.
it('says plainly when the host injected no settings, instead of guessing a service address', async () => {
  delete window.__HALVERN__;
  expect(() => hostConfig()).toThrow('no host configuration was injected');
  render(<App queryClient={new QueryClient()} />);
  expect(await screen.findByRole('alert')).toHaveTextContent(
    'This page runs without the settings the Halvern program gives it, so it cannot reach the service.',
  );
});
