import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const e2eDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const repoDir = path.resolve(e2eDir, '..');

export function buildDir(): string {
  return process.env.HALVERN_BUILD_DIR ?? path.join(repoDir, 'build');
}
