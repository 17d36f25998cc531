/** For tests: a fake host behind the typed bridge, with recorded calls, seeded files and events to emit. */
export { installFakeHost, uninstallFakeHost, type FakeHost } from './fake-host';
