import type { TipOutcome } from '../review';

/** Outcome colours of coaching moments (partial has none of its own and is drawn gray); the rest are violet. */
export const OUTCOME_COLOR: Record<TipOutcome, string> = {
  followed: 'var(--mantine-color-teal-6)',
  partial: 'var(--mantine-color-gray-5)',
  not_followed: 'var(--mantine-color-red-6)',
};

export const VIOLET = 'var(--mantine-color-violet-6)';

export function momentColor(moment: { kind: string; outcome?: TipOutcome }): string {
  return moment.kind === 'coaching' && moment.outcome ? OUTCOME_COLOR[moment.outcome] : VIOLET;
}

export const ROLE_COLOR = {
  rep: 'var(--mantine-color-teal-6)',
  team: 'var(--mantine-color-gray-6)',
  buyer: 'var(--mantine-color-violet-6)',
} as const;
