/**
 * The coach's answer as the user should read it. The service sometimes ends an answer with its own bookkeeping (a
 * JSON object with `conversationEnded`), which is cut off; and a role-play answer ("Buyer: … --- …") gets its
 * separators on lines of their own so that they read as rules between the turns.
 */
export function cleanAnswer(content: string): string {
  let text = content.trimEnd();
  const brace = text.lastIndexOf('{');
  if (brace !== -1) {
    try {
      const tail: unknown = JSON.parse(text.slice(brace));
      if (
        typeof tail === 'object' &&
        tail !== null &&
        !Array.isArray(tail) &&
        typeof (tail as Record<string, unknown>).conversationEnded === 'boolean'
      ) {
        text = text.slice(0, brace).trimEnd();
      }
    } catch {
      // Not bookkeeping: the braces belong to the answer.
    }
  }
  if (text.includes('---') && /^[^\n:]{1,60}:\s/.test(text)) {
    text = text.replace(/\s*---\s*/g, '\n\n---\n\n');
  }
  return text;
}
