import { animate } from 'motion';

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

/** Puts the panel in a pose at once. */
export function placePanel(element: HTMLElement | null, pose: PanelPose): void {
  if (element) setPose(element, pose);
}

/** The panel folds towards the pill: scale over 0.16 s easing in, opacity over 0.128 s easing out. */
export async function collapsePanel(element: HTMLElement | null, pose: PanelPose): Promise<void> {
  if (!element) return;
  if (prefersReducedMotion() || typeof element.animate !== 'function') {
    setPose(element, pose);
    return;
  }
  await Promise.all([
    animate(element, { scale: pose.scale }, { duration: 0.16, ease: 'easeIn' }),
    animate(element, { opacity: pose.opacity }, { duration: 0.128, ease: 'easeOut' }),
  ]);
  setPose(element, pose);
}

/** The panel unfolds from the pill with a short spring (it settles; nothing keeps running). */
export async function unfoldPanel(element: HTMLElement | null): Promise<void> {
  if (!element) return;
  const open = { opacity: 1, scale: 1 };
  if (prefersReducedMotion() || typeof element.animate !== 'function') {
    setPose(element, open);
    return;
  }
  await Promise.all([
    animate(element, { scale: 1 }, { type: 'spring', stiffness: 420, damping: 34, mass: 0.9 }),
    animate(element, { opacity: 1 }, { duration: 0.22, ease: 'easeOut' }),
  ]);
  setPose(element, open);
}
