import path from 'node:path';
import { repoDir } from '../../e2e/support/paths';

/** A program a benchmark compares: its label in the tables, and its file (null: the build's own). */
export interface Program {
  label: string;
  file: string | null;
}

/**
 * The programs compared, from `BENCH_PROGRAMS`: `label=file` separated by commas (e.g. an older build kept aside
 * against the build's own; a bare file is labelled by its name; a relative file is from the repository's top).
 * Without it, the build's own program alone.
 */
export function programsFromEnv(value = process.env.BENCH_PROGRAMS ?? ''): Program[] {
  const programs = value
    .split(',')
    .filter(Boolean)
    .map((entry) => {
      const at = entry.indexOf('=');
      return at === -1
        ? { label: path.basename(entry), file: path.resolve(repoDir, entry) }
        : { label: entry.slice(0, at), file: path.resolve(repoDir, entry.slice(at + 1)) };
    });
  return programs.length > 0 ? programs : [{ label: 'build', file: null }];
}
