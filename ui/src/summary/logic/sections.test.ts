import { describe, expect, it } from 'vitest';
import { activeSectionIndex } from './active-section';
import { buildDisplaySections, sectionColumns, summaryOverview } from './sections';
import type { Summary } from './types';

const empty: Summary = { recap: null, intelligence: null, status: 'completed' };

function keysOf(summary: Summary): string[] {
  return buildDisplaySections(summary).map((s) => (s.title ? `${s.key}:${s.title}` : s.key));
}

describe('buildDisplaySections', () => {
  it.each<[string, Summary, string[]]>([
    ['nothing at all gives no section', empty, []],
    [
      'only next steps gives one section',
      { ...empty, recap: { overview: '  ', keyTakeaways: [], actionItems: [], nextSteps: ['Book a follow-up'] } },
      ['nextSteps'],
    ],
    [
      'every part present comes in display order, custom sections after the key points',
      {
        status: 'completed',
        recap: {
          overview: 'Overview',
          keyTakeaways: ['k'],
          actionItems: [{ text: 'a' }],
          nextSteps: ['n'],
        },
        intelligence: {
          sections: [{ title: 'MEDDPICC', items: ['m'] }, { title: 'Competition', items: ['c'] }],
          objections: [{ title: 'Price', text: 't' }],
          buyingSignals: ['b'],
          unansweredQuestions: ['u'],
          risks: ['r'],
        },
      },
      [
        'actionItems',
        'nextSteps',
        'keyTakeaways',
        'custom-0:MEDDPICC',
        'custom-1:Competition',
        'buyingSignals',
        'objections',
        'risks',
        'unansweredQuestions',
      ],
    ],
    [
      'custom sections titled like a fixed one are skipped by trimmed, lower-cased title and the rest renumbered',
      {
        ...empty,
        recap: { actionItems: [{ text: 'a' }], nextSteps: ['n'] },
        intelligence: {
          sections: [
            { title: '  Call Summary ', items: ['x'] },
            { title: 'ACTION ITEMS', items: ['y'] },
            { title: 'Empty', items: [] },
            { title: 'MEDDPICC', items: ['m'] },
          ],
          buyingSignals: ['b'],
        },
      },
      ['actionItems', 'nextSteps', 'custom-0:MEDDPICC', 'buyingSignals'],
    ],
    [
      'empty lists and missing parts are dropped',
      {
        ...empty,
        recap: { overview: 'o', keyTakeaways: [], actionItems: [], nextSteps: [] },
        intelligence: { sections: [], objections: [], buyingSignals: [], risks: ['r'] },
      },
      ['risks'],
    ],
  ])('%s', (_why, summary, expected) => {
    expect(keysOf(summary)).toEqual(expected);
  });

  it('gives each section its tone and each row its kind', () => {
    const sections = buildDisplaySections({
      status: 'completed',
      recap: {
        actionItems: [
          { text: 'Send the pack', owner: 'Dana', due: 'Friday' },
          { text: 'Call back', owner: 'Dana' },
          { text: 'Think', owner: '', due: null },
        ],
      },
      intelligence: {
        objections: [{ title: 'Price', text: 'Too dear', handling: 'Anchored value' }, { title: 'Timing', text: 'Q3' }],
        risks: ['No sponsor'],
      },
    });
    expect(sections.map((s) => [s.key, s.tone])).toEqual([
      ['actionItems', 'do'],
      ['objections', 'neutral'],
      ['risks', 'risk'],
    ]);
    expect(sections[0].rows).toEqual([
      { kind: 'owned', text: 'Send the pack', ownerLine: 'Dana · Friday' },
      { kind: 'owned', text: 'Call back', ownerLine: 'Dana' },
      { kind: 'owned', text: 'Think', ownerLine: null },
    ]);
    expect(sections[1].rows).toEqual([
      { kind: 'handled', title: 'Price', text: 'Too dear', handling: 'Anchored value' },
      { kind: 'handled', title: 'Timing', text: 'Q3', handling: null },
    ]);
  });

  it('trims the overview and treats a blank one as none', () => {
    expect(summaryOverview({ ...empty, recap: { overview: '  Went well. \n' } })).toBe('Went well.');
    expect(summaryOverview({ ...empty, recap: { overview: ' ' } })).toBeNull();
    expect(summaryOverview(empty)).toBeNull();
  });
});

describe('sectionColumns', () => {
  it.each([
    // rows shown, width, columns
    [3, 1600, 1],
    [4, 1600, 2],
    [8, 1600, 2],
    [9, 1600, 3],
    [9, 1399, 2],
    [9, 1400, 3],
    [6, 1000, 2], // seven rows collapsed to six in a 1,000 px view
    [7, 1000, 2], // and expanded
    [9, 899, 1],
    [9, null, 2], // before the width is known
  ])('%i rows at %s px give %i columns', (rows, width, columns) => {
    expect(sectionColumns(rows, width)).toBe(columns);
  });
});

describe('activeSectionIndex', () => {
  // A 1,000 px high scrolling area: the band runs from 104 px to 450 px.
  it.each([
    ['the first section reaching into the band wins', [{ top: 0, bottom: 120 }, { top: 120, bottom: 400 }], 1, 0],
    ['a section ending at the band top does not count', [{ top: -300, bottom: 104 }, { top: 104, bottom: 400 }], 0, 1],
    ['a section starting at the band bottom does not count', [{ top: -300, bottom: 90 }, { top: 450, bottom: 900 }], 0, 0],
    ['with none in the band the last active one stays', [{ top: -900, bottom: -400 }, { top: 600, bottom: 900 }], 1, 1],
  ])('%s', (_why, boxes, previous, expected) => {
    expect(activeSectionIndex(boxes, 1000, previous)).toBe(expected);
  });
});
