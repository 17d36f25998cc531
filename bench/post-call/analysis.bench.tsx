import { MantineProvider } from '@mantine/core';
import { act, render } from '@testing-library/react';
import { expect, it } from 'vitest';
import type { Recording } from '../../ui/src/api/types';
import { theme } from '../../ui/src/app/theme/theme';
import { I18nProvider } from '../../ui/src/i18n/i18n-provider';
import type { Chunk } from '../../ui/src/post-call/logic/transcript-blocks';
import { PostCallView } from '../../ui/src/post-call/post-call-view';
import { Player } from '../../ui/src/recording/player';
import { normaliseSessionReview, type SessionReview } from '../../ui/src/review';

// The analysis of a 3-hour call against a 5-minute one, in the same run: how long the tab takes to mount, and what
// one playhead tick costs once it is shown (jsdom: absolute times overstate the engine's, the ratio is what counts).

const SPEAKERS = [
  { speakerId: 'spk_rep', speakerName: 'Dana Reyes', isRep: true },
  { speakerId: 'spk_priya', speakerName: 'Priya Natarajan', isRep: false },
  { speakerId: 'spk_marcus', speakerName: 'Marcus Bell', isRep: false },
];
const LEVERS = ['gravitas', 'empathy', 'objectionHandling', 'probingQuestions'];
const OUTCOMES = ['followed', 'partial', 'not_followed'];

interface Call {
  review: SessionReview;
  chunks: Chunk[];
  durationMs: number;
}

function call(chunkCount: number, momentCount: number, chapterCount: number): Call {
  const step = 1_080; // 10,000 chunks over three hours
  const durationMs = chunkCount * step;
  const chunks: Chunk[] = Array.from({ length: chunkCount }, (_, i) => ({
    chunkSeq: i + 1,
    // Speakers change every few chunks, so blocks stay short, as in a lively call.
    ...SPEAKERS[Math.floor(i / 3) % SPEAKERS.length],
    text: `Line ${i}: we missed three delivery windows last month and the retail customer noticed.`,
    startMs: i * step,
    endMs: i * step + 900,
  }));
  const every = durationMs / momentCount;
  const hints = [];
  const keyInsights = [];
  const objections = [];
  for (let i = 0; i < momentCount; i += 1) {
    const atMs = Math.round(i * every);
    if (i % 3 === 0) hints.push({ text: `Tip ${i}: anchor on the cost`, atMs, lever: LEVERS[i % 4], outcome: OUTCOMES[i % 3] });
    else if (i % 3 === 1) keyInsights.push({ text: `Insight ${i}: late trucks`, atMs, type: 'pain_point' });
    else objections.push({ title: `Objection ${i}`, text: `Too expensive ${i}`, atMs });
  }
  const review = normaliseSessionReview({
    analysis: { status: 'completed', hints, keyInsights, objections },
    review: {
      status: 'completed',
      influence: { composite: 6.4, levers: { gravitas: { score: 7 }, empathy: { score: 5 } } },
      didWell: [{ text: 'Quantified the pain' }],
      toImprove: [{ text: 'Anchor the price' }],
      stats: { durationMs, talkRatio: 0.48, questionCount: 12, longestMonologueMs: 90_000 },
      roster: SPEAKERS.map((s, i) => ({ speakerId: s.speakerId, name: s.speakerName, role: i === 0 ? 'rep' : 'buyer' })),
      speakerSegments: chunks.map((c) => ({ speakerId: c.speakerId, startMs: c.startMs, endMs: c.endMs })),
    },
    summary: {
      status: 'completed',
      chapters: Array.from({ length: chapterCount }, (_, i) => ({ title: `Chapter ${i}`, startMs: Math.round((i * durationMs) / chapterCount) })),
    },
  });
  return { review, chunks, durationMs };
}

function percentile(samples: number[], p: number): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

function mount(c: Call) {
  const player = new Player();
  const recording: Recording = {
    verdict: 'playable',
    mediaKind: 'audio',
    durationSeconds: c.durationMs / 1000,
    sizeBytes: null,
    createdAt: null,
  };
  const started = performance.now();
  const result = render(
    <MantineProvider theme={theme} env="test">
      <I18nProvider initialLanguage="en">
        <PostCallView
          review={c.review}
          reviewLoading={false}
          recording={recording}
          streamUrl="http://127.0.0.1:1/media/call.wav"
          onStreamAddressFailed={() => {}}
          downloadButton={null}
          chunks={c.chunks}
          chunksLoading={false}
          repSpeakerId="spk_rep"
          player={player}
        />
      </I18nProvider>
    </MantineProvider>,
  );
  const mountMs = performance.now() - started;
  return { result, mountMs };
}

async function ticks(c: Call, count: number): Promise<number[]> {
  const { result } = mount(c);
  const media = document.querySelector('audio');
  if (!media) throw new Error('no media element');
  let seconds = 0;
  Object.defineProperty(media, 'currentTime', { configurable: true, get: () => seconds, set: (v: number) => (seconds = v) });
  const samples: number[] = [];
  // Start well inside the call, where both lists have content around the playhead.
  seconds = c.durationMs / 2000;
  for (let i = 0; i < count; i += 1) {
    seconds += 0.25;
    const started = performance.now();
    await act(async () => {
      media.dispatchEvent(new Event('timeupdate'));
    });
    samples.push(performance.now() - started);
  }
  result.unmount();
  return samples;
}

it('renders a 3-hour analysis and ticks its playhead', async () => {
  const long = call(10_000, 500, 40);
  const short = call(40, 6, 4);

  // Warm up: the first mount pays for module and style set-up.
  mount(short).result.unmount();

  const mounts = (c: Call, n: number) =>
    Array.from({ length: n }, () => {
      const { result, mountMs } = mount(c);
      result.unmount();
      return mountMs;
    });
  const shortMount = percentile(mounts(short, 10), 95);
  const longMount = percentile(mounts(long, 5), 95);
  const shortTick = percentile(await ticks(short, 200), 95);
  const longTick = percentile(await ticks(long, 200), 95);

  const line = (what: string, a: number, b: number, aim: string) =>
    `${what.padEnd(14)} 5-minute call p95 ${a.toFixed(2)} ms · 3-hour call p95 ${b.toFixed(2)} ms · ratio ${(b / a).toFixed(2)} · aim ${aim}`;
  console.log(
    [
      'post-call analysis (jsdom)',
      line('first render', shortMount, longMount, 'under 300 ms on the engine'),
      line('playhead tick', shortTick, longTick, 'under 4 ms on the engine'),
    ].join('\n'),
  );
  expect(longTick).toBeGreaterThan(0);
});
