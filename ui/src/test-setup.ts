import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterAll, afterEach } from 'vitest';
import { addAllScreenMessages } from './i18n/testing';

afterEach(() => {
  cleanup();
});

// Screens under test render without the loaders that bring their words into the page in the program.
addAllScreenMessages();

// The toolkit ends its transitions (at most 240 ms here) on timers that an unmount does not always clear. Let them
// run out while the document still exists: one firing after the file's environment is gone fails the whole run.
afterAll(() => new Promise<void>((resolve) => setTimeout(resolve, 300)));

// jsdom lacks these; Mantine asks for them.
if (!window.matchMedia) {
  Object.defineProperty(window, 'matchMedia', {
    writable: true,
    value: (query: string) => ({
      matches: false,
      media: query,
      onchange: null,
      addListener: () => {},
      removeListener: () => {},
      addEventListener: () => {},
      removeEventListener: () => {},
      dispatchEvent: () => false,
    }),
  });
}
if (!window.ResizeObserver) {
  window.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}
