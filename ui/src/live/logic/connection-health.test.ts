import { describe, expect, it } from 'vitest';
import { initialStreamState, type StreamState } from '../connection-loop';
import { type CoachingConnection, coachingConnection, transcriptAvailability } from './connection-health';

const open: StreamState = { ...initialStreamState, status: 'open' };
const waiting = (retryInMs: number | null, failures = 1): StreamState => ({
  status: 'reconnecting',
  lastError: 'SSE request failed: 503',
  retryInMs,
  failures,
});
const expired: StreamState = { ...initialStreamState, status: 'error', lastError: 'session_expired' };

describe('coaching connection', () => {
  it.each<[string, { signedIn?: boolean; ended?: boolean; streams: StreamState[] }, CoachingConnection]>([
    ['all streams open', { streams: [open, open] }, { kind: 'live' }],
    ['one stream not open yet', { streams: [open, initialStreamState] }, { kind: 'connecting' }],
    ['no stream running', { streams: [] }, { kind: 'connecting' }],
    // A wait of 2.9 s is told as 3 s, never as "0 s".
    ['one stream waiting', { streams: [open, waiting(2900)] }, { kind: 'reconnecting', retryInSeconds: 3 }],
    ['an attempt running after a drop', { streams: [waiting(null)] }, { kind: 'reconnecting', retryInSeconds: null }],
    ['two waiting: the longer wait', { streams: [waiting(1500), waiting(6200)] }, { kind: 'reconnecting', retryInSeconds: 7 }],
    ['a stream failing again and again', { streams: [open, waiting(15_000, 3)] }, { kind: 'unreachable', retryInSeconds: 15 }],
    ['a sign-in that could not be renewed', { streams: [open, expired] }, { kind: 'signedOut' }],
    ['signed out', { signedIn: false, streams: [waiting(3000)] }, { kind: 'signedOut' }],
    ['the session ended, whatever the streams do', { ended: true, signedIn: false, streams: [waiting(3000, 5)] }, { kind: 'ended' }],
  ])('%s', (_, input, expected) => {
    expect(coachingConnection({ signedIn: true, ended: false, ...input })).toEqual(expected);
  });
});

describe('transcript availability', () => {
  it.each<[string, StreamState, ReturnType<typeof transcriptAvailability>]>([
    ['not opened yet', { ...initialStreamState, status: 'connecting' }, 'loading'],
    ['open: whatever came is the transcript', open, 'ready'],
    ['dropped and waiting to come back', waiting(2000), 'reconnecting'],
    ['dropped after it had opened: failures stay at 0', waiting(2000, 0), 'reconnecting'],
    ['a failed attempt, before its wait', { ...initialStreamState, status: 'error', lastError: 'SSE request failed: 503' }, 'reconnecting'],
    ['refused again and again', waiting(15_000, 3), 'failed'],
    ['the sign-in could not be renewed', expired, 'failed'],
  ])('%s', (_, stream, expected) => {
    expect(transcriptAvailability(stream)).toBe(expected);
  });
});
