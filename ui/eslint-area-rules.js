/**
 * The area rules that ESLint's built-in import restrictions cannot say (see eslint.config.js for the static ones).
 *
 * - `lazy-screen-entry`: a dynamic `import()` of another area names that area's entry, or one of its screen entries
 *   (`<area>/<name>-screen`, a file at the top of the area that offers one screen for loading on its first visit,
 *   named so that its code's chunk is too). A path further in would reach past the entry just as a static import
 *   would.
 * - `named-entry-exports`: an area's entry lists each name it offers (`export { a, type B } from './x'`), so that
 *   what an area offers the others is read in one place and a name nobody outside uses is not offered by accident.
 */
import path from 'node:path';

/** The folders between src/ and the file, or null for a file outside src/ or at its top. */
function depthBelowSrc(filename) {
  const parts = path.relative(path.resolve('src'), filename).split(path.sep);
  if (parts[0] === '..' || parts.length < 2) return null;
  return parts.length - 1;
}

const lazyScreenEntry = {
  meta: {
    type: 'problem',
    messages: { deep: "Load another area's screen through '<area>/<name>-screen', or the area through its entry '<area>'." },
    schema: [],
  },
  create(context) {
    const depth = depthBelowSrc(context.filename);
    if (depth === null) return {};
    const pastEntry = new RegExp(`^${'\\.\\./'.repeat(depth)}[^./][^/]*/(?![^/]+-screen$|testing$).+`);
    return {
      ImportExpression(node) {
        if (node.source.type === 'Literal' && typeof node.source.value === 'string' && pastEntry.test(node.source.value)) {
          context.report({ node: node.source, messageId: 'deep' });
        }
      },
    };
  },
};

const namedEntryExports = {
  meta: {
    type: 'suggestion',
    messages: { all: "An area's entry names what it offers: `export { a, type B } from './x'`, not `export *`." },
    schema: [],
  },
  create(context) {
    return { ExportAllDeclaration: (node) => context.report({ node, messageId: 'all' }) };
  },
};

export default { rules: { 'lazy-screen-entry': lazyScreenEntry, 'named-entry-exports': namedEntryExports } };
