import { describe, expect, it } from 'vitest';
import { historyTurns } from './coaching-history';

const AT = '2025-03-04T10:00:00Z';

describe('coaching history mapping', () => {
  it.each([
    ['a tip by its server id', { kind: 'auto.hint', id: 'h-1', askId: 'q' }, 'h-1', 'auto'],
    ['a tip without id by its time', { kind: 'auto.hint' }, `hist_${AT}`, 'auto'],
    ['an answer by its ask id', { kind: 'ask.answered', askId: '7' }, 'ask-7', 'ask'],
    ['an answer without ask id by its time', { kind: 'ask.answered' }, `hist_ask_${AT}`, 'ask'],
    ['another kind with an ask id', { kind: 'ask.pending', askId: '8' }, 'ask-8', 'auto'],
  ])('%s', (_, item, id, source) => {
    const [turn] = historyTurns({ items: [{ hint: 'Say it', message: 'Q?', transcriptAnchorSeq: 4, createdAt: AT, ...item }] });
    expect(turn).toMatchObject({ id, source, hint: 'Say it', message: 'Q?', transcriptAnchorSeq: 4, createdAt: AT });
  });

  it.each([
    ['no list', {}],
    ['a null list', { items: null }],
    ['no response', undefined],
  ])('reads %s as no turns', (_, payload) => {
    expect(historyTurns(payload)).toEqual([]);
  });
});
