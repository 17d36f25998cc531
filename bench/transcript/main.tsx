import '@mantine/core/styles.css';
import { MantineProvider } from '@mantine/core';
import { useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { I18nProvider } from '../../ui/src/i18n/i18n-provider';
import type { TranscriptChunk } from '../../ui/src/live/logic/types';
import type { AnchoredTip } from '../../ui/src/live/page/logic/tips';
import { TranscriptList, TranscriptRow } from '../../ui/src/live/page/transcript-list';

// One list on the page at a time, filled with `lines` lines and a tip every ~17 lines, then appended to one line
// at a time. Each append is timed from the event to the end of layout: the update is committed synchronously and
// layout is forced before the clock stops, which is the work the browser must finish before it can paint.

const SPEAKERS = [
  { speakerId: 'spk_rep', speakerName: 'Dana Reyes', isRep: true },
  { speakerId: 'spk_priya', speakerName: 'Priya Natarajan', isRep: false },
  { speakerId: 'spk_marcus', speakerName: 'Marcus Bell', isRep: false },
];

function chunk(seq: number): TranscriptChunk {
  const speaker = SPEAKERS[seq % SPEAKERS.length];
  return {
    chunkSeq: seq,
    ...speaker,
    text: `Line ${seq}: we missed three delivery windows last month and the retail customer noticed every one of them.`,
    startMs: seq * 4000,
    endMs: seq * 4000 + 3500,
  };
}

function tipFor(seq: number): AnchoredTip {
  return {
    id: `auto-g${seq}-${seq}`,
    hint: `Tip for line ${seq}: ask what one more missed window would cost them.`,
    source: 'auto',
    transcriptAnchorSeq: seq,
    createdAt: new Date(seq * 4000).toISOString(),
  };
}

const noop = () => {};
const none = new Set<number>();

type Kind = 'virtual' | 'plain';
let append: () => void = noop;

function Plain({ chunks, tips }: { chunks: TranscriptChunk[]; tips: Map<number, AnchoredTip> }) {
  return (
    <div style={{ height: '100%', overflowY: 'auto' }} ref={(el) => el && (el.scrollTop = el.scrollHeight)}>
      {chunks.map((c) => (
        <TranscriptRow
          key={c.chunkSeq}
          chunk={c}
          tip={tips.get(c.chunkSeq)}
          pending={false}
          highlighted={false}
          repSpeakerId="spk_rep"
          onFocusTip={noop}
          onAskAbout={noop}
        />
      ))}
    </div>
  );
}

function Harness({ kind, lines }: { kind: Kind; lines: number }) {
  const [state, setState] = useState(() => {
    const chunks = Array.from({ length: lines }, (_, i) => chunk(i + 1));
    const tips = new Map<number, AnchoredTip>();
    for (let seq = 17; seq <= lines; seq += 17) tips.set(seq, tipFor(seq));
    return { chunks, tips };
  });
  append = () =>
    setState((s) => {
      const seq = s.chunks.length + 1;
      return { chunks: [...s.chunks, chunk(seq)], tips: s.tips };
    });
  return (
    <div style={{ height: '100vh', display: 'flex', flexDirection: 'column' }}>
      {kind === 'virtual' ? (
        <TranscriptList
          chunks={state.chunks}
          status="open"
          tipsByAnchor={state.tips}
          pendingAnchors={none}
          highlightedTipId={null}
          repSpeakerId="spk_rep"
          live
          dockHeight={220}
          anchor={null}
          onAnchorChange={noop}
          jump={null}
          onFocusTip={noop}
          onAskAbout={noop}
        />
      ) : (
        <Plain chunks={state.chunks} tips={state.tips} />
      )}
    </div>
  );
}

const root = createRoot(document.getElementById('root')!);

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

async function run(kind: Kind, lines: number, appends: number): Promise<number[]> {
  flushSync(() =>
    root.render(
      <MantineProvider>
        <I18nProvider initialLanguage="en">
          <Harness key={`${kind}-${lines}-${Math.random()}`} kind={kind} lines={lines} />
        </I18nProvider>
      </MantineProvider>,
    ),
  );
  await nextFrame();
  await nextFrame();
  const times: number[] = [];
  for (let i = 0; i < appends; i += 1) {
    const t0 = performance.now();
    flushSync(() => append());
    void document.body.offsetHeight;
    times.push(performance.now() - t0);
    // Let the page paint and its observers run between lines, as between two transcript events.
    await nextFrame();
  }
  flushSync(() => root.render(<div />));
  return times;
}

(window as unknown as { bench: typeof run }).bench = run;
document.title = 'ready';
