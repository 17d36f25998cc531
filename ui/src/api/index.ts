/**
 * The coaching service's HTTP API: the one request path (the session's token, one refresh and retry after a 401), the reads and
 * writes the screens use as query options and functions, the page-wide query cache, and the response types.
 */
export * from './api-request';
export * from './endpoints';
export * from './meeting-id';
export * from './query-client';
export type * from './types';
