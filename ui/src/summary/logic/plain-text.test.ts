import { describe, expect, it } from 'vitest';
import { summaryPlainText } from './plain-text';
import { buildDisplaySections, summaryOverview } from './sections';
import type { Summary } from './types';

const LABELS: Record<string, string> = {
  actionItems: 'Action items',
  nextSteps: 'Next steps',
  keyTakeaways: 'Key points',
  objections: 'Objections',
  risks: 'Risks',
};

describe('summaryPlainText', () => {
  it('writes a fixed summary exactly', () => {
    const summary: Summary = {
      status: 'completed',
      recap: {
        overview: ' Discovery call with Acme. ',
        keyTakeaways: ['Penalties of $40,000'],
        actionItems: [
          { text: 'Send the SOC 2 report', owner: 'Demo Rep', due: 'Today' },
          { text: 'Name two leads' },
        ],
        nextSteps: [],
      },
      intelligence: {
        sections: [{ title: 'MEDDPICC', items: ['Metrics: five a week'] }],
        objections: [
          { title: 'Integration', text: 'Our TMS is customised', handling: 'Read-only pilot' },
          { title: 'Price', text: 'Too dear' },
        ],
        risks: ['No economic buyer'],
      },
    };
    const text = summaryPlainText(summaryOverview(summary), buildDisplaySections(summary), {
      callSummary: 'Call summary',
      handlingLabel: 'How it was handled',
      sectionLabel: (s) => s.title ?? LABELS[s.key],
    });
    expect(text).toBe(
      'Call summary\nDiscovery call with Acme.\n\n' +
        'Action items\n- Send the SOC 2 report (Demo Rep · Today)\n- Name two leads\n\n' +
        'Key points\n- Penalties of $40,000\n\n' +
        'MEDDPICC\n- Metrics: five a week\n\n' +
        'Objections\n- Integration: Our TMS is customised\n  How it was handled: Read-only pilot\n- Price: Too dear\n\n' +
        'Risks\n- No economic buyer',
    );
  });

  it('leaves the overview block out when there is none', () => {
    const summary: Summary = { status: 'completed', recap: { nextSteps: ['Follow up'] }, intelligence: null };
    const text = summaryPlainText(summaryOverview(summary), buildDisplaySections(summary), {
      callSummary: 'Call summary',
      handlingLabel: 'How it was handled',
      sectionLabel: (s) => LABELS[s.key],
    });
    expect(text).toBe('Next steps\n- Follow up');
  });
});
