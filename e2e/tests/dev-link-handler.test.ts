import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from '../support/fixtures';
import { repoDir } from '../support/paths';
import { signIn } from '../support/sign-in';

const run = promisify(execFile);

test('a development run registers the build for halvern-dev:// links, and --unregister removes it', async ({ halvern }) => {
  const env = halvern.env();
  const script = path.join(repoDir, 'scripts', 'dev-link-handler');
  const entry = path.join(halvern.home, 'data', 'applications', 'com.halvern.app.dev.desktop');
  // What an earlier scripts/run left: the build registered for the package's own scheme.
  const oldEntry = path.join(halvern.home, 'data', 'applications', 'com.halvern.app-url.desktop');
  fs.mkdirSync(path.dirname(oldEntry), { recursive: true });
  fs.writeFileSync(oldEntry, '[Desktop Entry]\nType=Application\nName=Halvern\nExec=halvern %u\nMimeType=x-scheme-handler/halvern;\n');
  fs.writeFileSync(
    path.join(halvern.configDir, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/halvern=com.halvern.app-url.desktop\ntext/plain=other.desktop\n',
  );
  const handler = async (scheme: string) =>
    (await run('xdg-mime', ['query', 'default', `x-scheme-handler/${scheme}`], { env })).stdout.trim();

  await run(script, ['register', halvern.binary()], { env });
  expect(await handler('halvern-dev')).toBe('com.halvern.app.dev.desktop');
  expect(await handler('halvern')).toBe('');
  expect(fs.existsSync(oldEntry)).toBe(false);

  await halvern.start();
  const page = await signIn(halvern);
  await run('xdg-open', ['halvern-dev://live/abc'], { env, timeout: 30_000 });
  await expect(page).toHaveURL('app://localhost/live/abc');

  await run(path.join(repoDir, 'scripts', 'run'), ['--unregister'], { env });
  expect(fs.existsSync(entry)).toBe(false);
  expect(await handler('halvern-dev')).toBe('');
  // The user's other choices stay.
  expect(fs.readFileSync(path.join(halvern.configDir, 'mimeapps.list'), 'utf8')).toContain('text/plain=other.desktop');
});
