/**
 * One shared, slow clock for every "live" pulse on the page.
 *
 * An endless CSS animation makes the engine draw a new frame 60 times a second for as long as it runs; on machines
 * without a GPU (virtual machines, remote desktops) the software rasteriser then burns one and a half cores for a
 * dot a few pixels wide. Here a pulse is a handful of discrete looks: the clock writes the current step into each
 * registered element's `data-pulse` attribute a few times a second, and the styles draw each step without any
 * transition, so the engine repaints a few pixels a few times a second and sleeps in between.
 *
 * The clock runs only while something is registered, the page is visible and the user has not asked for reduced
 * motion; otherwise every element rests at step 0 (the plain dot).
 */

/** How long each step is shown. Four steps make one 1.6 s beat, the rhythm of the old animation. */
export const PULSE_STEP_MS = 400;
export const PULSE_STEPS = 4;

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

const elements = new Set<HTMLElement>();
let step = 0;
let timer: ReturnType<typeof setInterval> | undefined;
let watching = false;
let reducedMotion: MediaQueryList | undefined;

function paint(): void {
  const value = String(step);
  for (const element of elements) {
    if (element.dataset.pulse !== value) element.dataset.pulse = value;
  }
}

function shouldRun(): boolean {
  return elements.size > 0 && document.visibilityState !== 'hidden' && !reducedMotion?.matches;
}

/** Starts or stops the clock to match the page; at rest every element shows step 0. */
function update(): void {
  if (shouldRun()) {
    if (timer === undefined) {
      timer = setInterval(() => {
        step = (step + 1) % PULSE_STEPS;
        paint();
      }, PULSE_STEP_MS);
    }
    return;
  }
  if (timer !== undefined) {
    clearInterval(timer);
    timer = undefined;
  }
  step = 0;
  paint();
}

function watchPage(): void {
  if (watching) return;
  watching = true;
  document.addEventListener('visibilitychange', update);
  reducedMotion = typeof window.matchMedia === 'function' ? window.matchMedia(REDUCED_MOTION) : undefined;
  reducedMotion?.addEventListener?.('change', update);
}

function unwatchPage(): void {
  if (!watching) return;
  watching = false;
  document.removeEventListener('visibilitychange', update);
  reducedMotion?.removeEventListener?.('change', update);
  reducedMotion = undefined;
}

/** Lets `element` pulse with every other registered element; the returned function ends that. */
export function registerPulse(element: HTMLElement): () => void {
  elements.add(element);
  element.dataset.pulse = String(timer === undefined ? 0 : step);
  watchPage();
  update();
  return () => {
    elements.delete(element);
    delete element.dataset.pulse;
    if (elements.size === 0) unwatchPage();
    update();
  };
}
