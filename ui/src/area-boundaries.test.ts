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

  // The session store is the token's one carrier: a prop, a parameter or a field of that name anywhere else is a
  // second one.
  it.each([
    ['a component prop', 'src/summary/a.tsx', 'export const A = () => <B accessToken="x" />;\nconst B = (_: object) => null;', true],
    ['a function parameter', 'src/auth/a.ts', 'export function load(accessToken: string) { return accessToken; }', true],
    ['a parameter with a default', 'src/live/a.ts', "export const load = (token = '') => token;", true],
    ['a destructured prop', 'src/widget/a.tsx', 'export function A({ token }: { token: string }) { return token; }', true],
    ['a context value’s field', 'src/auth/a.ts', 'export interface Value { refreshToken: () => Promise<string> }', true],
    ['a class field', 'src/live/a.ts', 'export class C { token = 1; }', true],
    ['a read from the session', 'src/live/a.ts', "import { currentAccessToken } from '../session';\nexport const t = currentAccessToken();", false],
    ['a service response in a test', 'src/auth/a.test.ts', "export const body = { accessToken: 'a', deviceToken: 'd' };", false],
    ['the session itself', 'src/session/a.ts', 'export function set(accessToken: string) { return accessToken; }', false],
    ['the request helper', 'src/api/api-request.ts', 'export function send(token: string) { return token; }', false],
    ['the stream client', 'src/live/relay-stream.ts', 'export interface Options { token: string }', false],
    ['a test fake of a transport', 'src/live/testing/fake-relay.ts', 'export interface Connect { token: string }', false],
  ])('a token named by %s in %s → refused %s', async (_why, file, code, expected) => {
    const [result] = await eslint.lintText(`${code}\n`, { filePath: file });
    expect(result.messages.some((m) => m.ruleId === 'no-restricted-syntax')).toBe(expected);
  });
});

describe('lazy screens and entries', () => {
  // A dynamic import is where a screen's code splits off; it may name an area's entry or one of its screen entries.
  async function lint(file: string, code: string): Promise<string[]> {
    const [result] = await eslint.lintText(code, { filePath: file });
    return result.messages.map((m) => m.ruleId ?? m.message);
  }

  it.each([
    ['a screen entry', 'src/app/a.ts', '../widget/widget-screen', false],
    ['an area’s entry', 'src/live/page/a.ts', '../../post-call', false],
    ['a file of the same area', 'src/live/page/a.ts', '../logic/types', false],
    ['a page file past the entry', 'src/app/a.ts', '../widget/widget-page', true],
    ['a screen entry’s name inside a folder', 'src/app/a.ts', '../live/page/live-screen', true],
    ['a file inside another area, from a nested folder', 'src/live/page/a.ts', '../../summary/summary-view', true],
  ])('%s: %s loads %s → refused %s', async (_why, file, specifier, expected) => {
    const rules = await lint(file, `export const load = () => import('${specifier}');\n`);
    expect(rules.includes('areas/lazy-screen-entry')).toBe(expected);
  });

  it.each([
    ['export *', "export * from './a';\n", true],
    ['export type *', "export type * from './a';\n", true],
    ['named exports', "export { a, type B } from './a';\n", false],
  ])('an area entry with %s → refused %s', async (_why, code, expected) => {
    expect((await lint('src/live/index.ts', code)).includes('areas/named-entry-exports')).toBe(expected);
  });
});
