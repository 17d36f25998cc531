import { ESLint } from 'eslint';
import { describe, expect, it } from 'vitest';

// The import rule is one regular expression per folder depth; a slip in one would let every import at that depth
// through without a word. These cases run the real configuration on made-up files.
// Vitest runs in ui/, where the configuration lives; the made-up paths are relative to it.
const eslint = new ESLint({ overrideConfigFile: 'eslint.config.js' });

async function refused(file: string, specifier: string, name = 'x'): Promise<boolean> {
  const [result] = await eslint.lintText(`import { ${name} } from '${specifier}';\nexport { ${name} };\n`, { filePath: file });
  return result.messages.some((m) => m.ruleId === 'no-restricted-imports');
}

describe('area boundaries', () => {
  it.each([
    ['another area’s entry', 'src/live/a.ts', '../session', false],
    ['another area’s test entry', 'src/live/a.test.ts', '../host/testing', false],
    ['a file of the same area', 'src/live/a.ts', './logic/types', false],
    ['a sibling folder of the same area', 'src/live/page/a.ts', '../ask/copy-button', false],
    ['an entry from a nested folder', 'src/live/page/logic/a.ts', '../../../api', false],
    ['a package', 'src/live/a.ts', '@mantine/core', false],
    ['a file inside another area', 'src/live/a.ts', '../session/refresh', true],
    ['a test helper inside another area', 'src/live/a.test.ts', '../host/testing/fake-host', true],
    ['an explicit index file', 'src/live/a.ts', '../session/index', true],
    ['a file inside another area, from a nested folder', 'src/live/page/a.ts', '../../api/endpoints', true],
    ['a file inside an area that does not exist yet', 'src/future/deep/er/a.ts', '../../../widget/logic/size', true],
  ])('%s: %s imports %s → refused %s', async (_why, file, specifier, expected) => {
    expect(await refused(file, specifier)).toBe(expected);
  });

  it.each([
    ['a screen', 'src/widget/a.tsx', true],
    ['a nested screen file', 'src/live/page/a.tsx', true],
    ['the deferred tooltip’s own loader', 'src/components/tooltip-code.ts', false],
  ])('the toolkit tooltip imported by %s → refused %s', async (_why, file, expected) => {
    expect(await refused(file, '@mantine/core', 'Tooltip')).toBe(expected);
  });
});
