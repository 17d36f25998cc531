/**
 * One shared, slow clock for every "live" pulse on the page, and the page's one-second tick.
 *
 * An endless CSS animation makes the engine draw a new frame 60 times a second for as long as it runs; on machines
 * without a GPU (virtual machines, remote desktops) the software rasteriser then burns one and a half cores for a
 * dot a few pixels wide. Here a pulse is a handful of discrete looks: the clock writes the current step into each
 * registered element's `data-pulse` attribute, and the styles draw each step without any transition.
 *
 * Every tick falls on a whole second of the wall clock, and the page's running clocks (the call's elapsed time)
 * tick on the same timer through `onEverySecond`: the pulse and the clock change in the same task, so the engine
 * draws one frame a second for all of them and sleeps in between, instead of a frame for each on its own phase.
 *
 * The pulse runs only while something is registered, the page is visible and the user has not asked for reduced
 * motion; otherwise every element rests at step 0 (the plain dot).
 */

/** How long each step is shown: one second, so a step lands on the same frame as the clock's. */
export const PULSE_STEP_MS = 1000;
export const PULSE_STEPS = 4;

const secondListeners = new Set<() => void>();
let secondTimer: ReturnType<typeof setTimeout> | undefined;

function scheduleSecond(): void {
  // To the next whole second, measured afresh each time so that late timers do not drift off it.
  secondTimer = setTimeout(() => {
    secondTimer = undefined;
    for (const listener of [...secondListeners]) listener();
    if (secondListeners.size > 0 && secondTimer === undefined) scheduleSecond();
  }, 1000 - (Date.now() % 1000));
}

/**
 * Calls `listener` on every whole second of the wall clock, on the timer the pulses share; the returned function
 * ends that. No timer runs while nobody listens.
 */
export function onEverySecond(listener: () => void): () => void {
  secondListeners.add(listener);
  if (secondTimer === undefined) scheduleSecond();
  return () => {
    secondListeners.delete(listener);
    if (secondListeners.size === 0 && secondTimer !== undefined) {
      clearTimeout(secondTimer);
      secondTimer = undefined;
    }
  };
}

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

const elements = new Set<HTMLElement>();
let step = 0;
let stopStepping: (() => void) | undefined;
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
    if (stopStepping === undefined) {
      stopStepping = onEverySecond(() => {
        step = (step + 1) % PULSE_STEPS;
        paint();
      });
    }
    return;
  }
  if (stopStepping !== undefined) {
    stopStepping();
    stopStepping = undefined;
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
  element.dataset.pulse = String(stopStepping === undefined ? 0 : step);
  watchPage();
  update();
  return () => {
    elements.delete(element);
    delete element.dataset.pulse;
    if (elements.size === 0) unwatchPage();
    update();
  };
}
