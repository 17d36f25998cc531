/**
 * The coaching service's HTTP API: authenticated requests (one refresh and retry after a 401), the reads and
 * writes the screens use as query options and functions, the page-wide query cache, and the response types.
 */
export * from './api-request';
export * from './endpoints';
export * from './meeting-id';
export * from './query-client';
export * from './review-request';
export type * from './types';
