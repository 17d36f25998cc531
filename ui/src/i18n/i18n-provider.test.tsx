import { act, render, screen } from '@testing-library/react';
import { lazy, Suspense } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useTranslations } from 'use-intl';
import { I18nProvider, useLanguage } from './i18n-provider';
import type { LanguageCode } from './languages';
import { loadScreenMessages } from './screen-messages';
import { addAllScreenMessages, forgetScreenMessages } from './testing';

// The Greek catalog arrives only when the test lets it: a slow load that a later choice must not be overtaken by.
let releaseGreek: () => void = () => {};
const greekArrived = new Promise<void>((resolve) => (releaseGreek = resolve));
vi.mock('./catalogs/el', async () => {
  await greekArrived;
  return { el: { auth: { welcomeBack: 'Καλώς ήρθατε ξανά' } } };
});

function Probe() {
  const t = useTranslations('auth');
  const { setLanguage } = useLanguage();
  return (
    <>
      <p data-testid="text">{t('welcomeBack')}</p>
      {(['el', 'es', 'pt'] as LanguageCode[]).map((code) => (
        <button key={code} onClick={() => setLanguage(code)}>
          {code}
        </button>
      ))}
    </>
  );
}

const text = () => screen.getByTestId('text').textContent;

afterEach(() => localStorage.clear());

describe('catalogs that load on demand', () => {
  it('keeps the last choice when an earlier choice of a slower catalog arrives after it', async () => {
    render(
      <I18nProvider initialLanguage="en">
        <Probe />
      </I18nProvider>,
    );
    act(() => screen.getByRole('button', { name: 'el' }).click());
    act(() => screen.getByRole('button', { name: 'es' }).click());
    await screen.findByText('Hola de nuevo');
    expect(localStorage.getItem('halvern-lang')).toBe('es');

    await act(async () => {
      releaseGreek();
      await greekArrived;
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(text()).toBe('Hola de nuevo');
    expect(document.documentElement.lang).toBe('es');
  });

  it('shows a stored language that start-up did not load once its catalog arrives, English meanwhile', async () => {
    render(
      <I18nProvider initialLanguage="pt">
        <Probe />
      </I18nProvider>,
    );
    expect(text()).toBe('Welcome back');
    expect(await screen.findByText('Que bom ver você de novo')).toBeInTheDocument();
  });
});

describe('a screen that brings its words', () => {
  afterEach(addAllScreenMessages);

  it('draws its words from its first frame: they are in the catalog before the screen renders', async () => {
    forgetScreenMessages();
    const drawn: string[] = [];
    function Title() {
      const t = useTranslations('history');
      drawn.push(t('title'));
      return <h1>{t('title')}</h1>;
    }
    // As the routes load a screen: its code and its words together.
    const Screen = lazy(() =>
      Promise.all([Promise.resolve({ default: Title }), loadScreenMessages('history')]).then(([m]) => m),
    );
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    render(
      <I18nProvider initialLanguage="en">
        <Suspense fallback={null}>
          <Screen />
        </Suspense>
      </I18nProvider>,
    );
    expect(await screen.findByRole('heading', { name: 'Meetings' })).toBeInTheDocument();
    expect(new Set(drawn)).toEqual(new Set(['Meetings']));
    expect(warn).not.toHaveBeenCalled();
    warn.mockRestore();
  });
});
