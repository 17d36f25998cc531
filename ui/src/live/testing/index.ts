/** For tests: a fake relay that plays stream events to the live hooks. */
export { fakeRelay, message } from './fake-relay';
