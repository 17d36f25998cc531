import { describe, expect, it } from 'vitest';
import { cleanAnswer } from './answer-text';
import { answeredTurn, localQuestionTurn, PENDING_ANSWER, questionThread } from './ask-turns';
import { askedTurn } from '../testing';

const T = Date.parse('2026-03-02T10:00:00Z');

const streamed = askedTurn;

describe('questions in flight and their answers', () => {
  it('takes the answer id and text from the response, or the surface text when there is no answer', () => {
    const local = localQuestionTurn('Why now?', T);
    expect(local).toMatchObject({ id: `local_${T}`, hint: PENDING_ANSWER, source: 'ask', message: 'Why now?' });
    expect(answeredTurn(local, { askId: 7, hint: 'Because.' }, '(No response)')).toMatchObject({
      id: 'ask-7',
      askId: '7',
      hint: 'Because.',
      message: 'Why now?',
      createdAt: local.createdAt,
    });
    expect(answeredTurn(local, { askId: 'a1' }, '(No response)')).toMatchObject({ id: 'ask-a1', hint: '(No response)' });
    expect(answeredTurn(local, {}, '(No response)')).toMatchObject({ id: local.id, hint: '(No response)' });
  });

  it('shows an answer the stream delivered first twice until the request returns, then once', () => {
    const local = localQuestionTurn('question 7', T + 1000);
    const stream = [streamed('7', T + 1500)];
    const before = questionThread([local], stream);
    expect(before.map((t) => t.id)).toEqual([`local_${T + 1000}`, 'ask-7']);
    expect(before[0].hint).toBe(PENDING_ANSWER);

    const after = questionThread([answeredTurn(local, { askId: '7', hint: 'answer 7' }, '-')], stream);
    expect(after.map((t) => t.id)).toEqual(['ask-7']);
  });
});

describe('the answer as shown', () => {
  it.each([
    ['trailing white space goes', 'Ask about budget.  \n\n', 'Ask about budget.'],
    ['the bookkeeping object is cut', 'Offer a pilot.\n{"conversationEnded": true}', 'Offer a pilot.'],
    ['also when false', 'Go on. {"conversationEnded":false} ', 'Go on.'],
    ['other braces stay', 'Use {name} in the mail {"x": 1}', 'Use {name} in the mail {"x": 1}'],
    ['a non-boolean flag stays', 'Hi {"conversationEnded": "yes"}', 'Hi {"conversationEnded": "yes"}'],
    ['broken JSON stays', 'Hi {"conversationEnded": tru', 'Hi {"conversationEnded": tru'],
    ['a role-play gets its separators on their own lines', 'Buyer: Too pricey. --- Rep: Compared to what?', 'Buyer: Too pricey.\n\n---\n\nRep: Compared to what?'],
    ['hyphens without a speaker prefix stay', 'Pricing --- later', 'Pricing --- later'],
  ])('%s', (_name, input, output) => {
    expect(cleanAnswer(input)).toBe(output);
  });
});
