/** Whether the system asks for reduced motion (then every transition is instant). */
export function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
}

export interface PanelPose {
  opacity: number;
  scale: number;
}

function setPose(element: HTMLElement, pose: PanelPose): void {
  element.style.opacity = String(pose.opacity);
  element.style.transform = `scale(${pose.scale})`;
}

const EASE_IN = 'cubic-bezier(0.42, 0, 1, 1)';
const EASE_OUT = 'cubic-bezier(0, 0, 0.58, 1)';

export interface Spring {
  stiffness: number;
  damping: number;
  mass: number;
}

/** The unfolding spring: a little bounce that settles in about a third of a second. */
export const UNFOLD_SPRING: Spring = { stiffness: 420, damping: 34, mass: 0.9 };

const FRAME_MS = 1000 / 60;

/**
 * A damped spring from `from` to `to` (starting at rest), sampled once per 60 Hz frame until it rests within a
 * thousandth of the distance, as values and the time it takes. The engine plays the samples as linear keyframes, so
 * no animation library has to run script on every frame.
 */
export function springSamples(from: number, to: number, spring: Spring): { values: number[]; durationMs: number } {
  const values = [from];
  const rest = Math.max(Math.abs(to - from) * 1e-3, 1e-6);
  let x = from;
  let v = 0;
  // Small steps keep the integration stable for stiff springs; one sample is kept per frame.
  const steps = 8;
  const dt = FRAME_MS / 1000 / steps;
  for (let frame = 0; frame < 120; frame += 1) {
    for (let i = 0; i < steps; i += 1) {
      const a = (-spring.stiffness * (x - to) - spring.damping * v) / spring.mass;
      v += a * dt;
      x += v * dt;
    }
    values.push(x);
    if (Math.abs(x - to) < rest && Math.abs(v) < rest * 10) break;
  }
  values[values.length - 1] = to;
  return { values, durationMs: (values.length - 1) * FRAME_MS };
}

function play(element: HTMLElement, keyframes: Keyframe[], options: KeyframeAnimationOptions): Promise<void> {
  const animation = element.animate(keyframes, { fill: 'forwards', ...options });
  // A cancelled animation (the element left the page) counts as done.
  return animation.finished.then(
    () => undefined,
    () => undefined,
  );
}

/** Puts the panel in a pose at once. */
export function placePanel(element: HTMLElement | null, pose: PanelPose): void {
  if (element) setPose(element, pose);
}

/**
 * The panel's pose as it shows now, mid-animation included, so that a new animation starts where the last one is.
 */
function currentPose(element: HTMLElement): PanelPose {
  const style = getComputedStyle(element);
  const opacity = Number.parseFloat(style.opacity);
  const matrix = /matrix\(([-\d.e]+)/.exec(style.transform);
  return {
    opacity: Number.isFinite(opacity) ? opacity : 1,
    scale: matrix ? Number.parseFloat(matrix[1]) : 1,
  };
}

async function settle(element: HTMLElement, pose: PanelPose, animations: Promise<void>[]): Promise<void> {
  await Promise.all(animations);
  setPose(element, pose);
  for (const animation of element.getAnimations()) animation.cancel();
}

/** The panel folds towards the pill: scale over 0.16 s easing in, opacity over 0.128 s easing out. */
export async function collapsePanel(element: HTMLElement | null, pose: PanelPose): Promise<void> {
  if (!element) return;
  if (prefersReducedMotion() || typeof element.animate !== 'function') {
    setPose(element, pose);
    return;
  }
  const from = currentPose(element);
  await settle(element, pose, [
    play(element, [{ transform: `scale(${from.scale})` }, { transform: `scale(${pose.scale})` }], {
      duration: 160,
      easing: EASE_IN,
    }),
    play(element, [{ opacity: from.opacity }, { opacity: pose.opacity }], { duration: 128, easing: EASE_OUT }),
  ]);
}

/** The panel unfolds from the pill with a short spring (it settles; nothing keeps running). */
export async function unfoldPanel(element: HTMLElement | null): Promise<void> {
  if (!element) return;
  const open = { opacity: 1, scale: 1 };
  if (prefersReducedMotion() || typeof element.animate !== 'function') {
    setPose(element, open);
    return;
  }
  const from = currentPose(element);
  const spring = springSamples(from.scale, 1, UNFOLD_SPRING);
  await settle(element, open, [
    play(
      element,
      spring.values.map((scale) => ({ transform: `scale(${scale})` })),
      { duration: spring.durationMs, easing: 'linear' },
    ),
    play(element, [{ opacity: from.opacity }, { opacity: 1 }], { duration: 220, easing: EASE_OUT }),
  ]);
}
