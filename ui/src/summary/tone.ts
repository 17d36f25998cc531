import type { Tone } from './logic/types';
import classes from './summary.module.css';

/** The class that sets `--tone` for a section: things to do teal, risks red, the rest dimmed. */
export function toneClass(tone: Tone): string {
  switch (tone) {
    case 'do':
      return classes.toneDo;
    case 'risk':
      return classes.toneRisk;
    default:
      return classes.toneNeutral;
  }
}
