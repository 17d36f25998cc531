import type { DisplaySection, SummaryRow } from './types';

export interface PlainTextLabels {
  /** Heading of the overview block. */
  callSummary: string;
  /** Before the handling of an objection. */
  handlingLabel: string;
  /** The label of a display section (custom sections carry their own title). */
  sectionLabel: (section: DisplaySection) => string;
}

function rowLine(row: SummaryRow, handlingLabel: string): string {
  switch (row.kind) {
    case 'text':
      return `- ${row.text}`;
    case 'owned':
      return row.ownerLine ? `- ${row.text} (${row.ownerLine})` : `- ${row.text}`;
    case 'handled': {
      const line = `- ${row.title}: ${row.text}`;
      return row.handling ? `${line}\n  ${handlingLabel}: ${row.handling}` : line;
    }
  }
}

/**
 * The summary as plain text for the clipboard: the overview block, then one block per display section (its label,
 * then one dashed line per row), blocks separated by one empty line.
 */
export function summaryPlainText(overview: string | null, sections: DisplaySection[], labels: PlainTextLabels): string {
  const blocks: string[] = [];
  if (overview) blocks.push(`${labels.callSummary}\n${overview}`);
  for (const section of sections) {
    const rows = section.rows.map((row) => rowLine(row, labels.handlingLabel));
    blocks.push([labels.sectionLabel(section), ...rows].join('\n'));
  }
  return blocks.join('\n\n');
}
