import compile from '@eloqnt/icu-minify/compile';
import ts from 'typescript';

/**
 * Build-time only (the bundler's catalog step and its test import this; the app never does): turns every message of
 * a catalog module into its compiled form, so that the page formats messages without carrying an ICU parser.
 *
 * A message is a string literal that is the value of a property; everything else in the module (imports, types,
 * comments) stays as it is. A message that does not parse fails the build with its place in the file.
 */
export function precompileCatalogSource(source: string, fileName: string): string {
  const file = ts.createSourceFile(fileName, source, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS);
  const edits: { start: number; end: number; text: string }[] = [];
  const visit = (node: ts.Node): void => {
    if (
      ts.isPropertyAssignment(node) &&
      (ts.isStringLiteral(node.initializer) || ts.isNoSubstitutionTemplateLiteral(node.initializer))
    ) {
      const literal = node.initializer;
      let compiled: unknown;
      try {
        compiled = compile(literal.text);
      } catch (error) {
        const { line, character } = file.getLineAndCharacterOfPosition(literal.getStart(file));
        throw new Error(`${fileName}:${line + 1}:${character + 1}: the message does not parse: ${String(error)}`);
      }
      edits.push({ start: literal.getStart(file), end: literal.getEnd(), text: JSON.stringify(compiled) });
    }
    ts.forEachChild(node, visit);
  };
  visit(file);
  let out = source;
  for (const edit of edits.sort((a, b) => b.start - a.start)) {
    out = out.slice(0, edit.start) + edit.text + out.slice(edit.end);
  }
  return out;
}
