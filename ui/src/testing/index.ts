/** For tests: a stubbed fetch, made-up tokens, fake-timer settling and a render inside the page's providers. */
export { deferred, json, stubFetch, text, type FetchCall } from './fetch';
export { jwtExpiringIn, makeJwt } from './jwt';
export { renderWithProviders, testQueryClient } from './render';
export { settle } from './timers';
export { contrastRatio, over, parseColour, type Rgba } from './colour';
