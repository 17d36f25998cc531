import { QueryClient } from '@tanstack/react-query';

/** 1 s, doubling, capped at 30 s. */
export function retryDelayMs(attemptIndex: number): number {
  return Math.min(1000 * 2 ** attemptIndex, 30_000);
}

/**
 * The page-wide cache. Reads: three retries with back-off, stale at once, fetched again on focus and on
 * reconnect, dropped five minutes after no screen reads them. Writes are never retried.
 */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        retry: 3,
        retryDelay: retryDelayMs,
        staleTime: 0,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
        gcTime: 5 * 60_000,
      },
      mutations: {
        retry: false,
      },
    },
  });
}
