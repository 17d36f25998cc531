import { VisuallyHidden } from '@mantine/core';
import { IconChevronDown, IconChevronRight } from '@tabler/icons-react';
import { useState } from 'react';
import { useTranslations } from 'use-intl';
import type { Buyer } from '../live';
import { buyerHasDetails, scoreColor } from './logic/content';
import classes from './widget.module.css';

// Badge fills and their text at 4.5:1 or better in both schemes (white on yellow is not).
const BADGE_FILL = { teal: 'teal-9', green: 'green-9', yellow: 'yellow-5', red: 'red-8' } as const;
const BADGE_TEXT = { teal: '#fff', green: '#fff', yellow: '#1a1b1e', red: '#fff' } as const;

/** Who is on the call: one row per buyer, one open at a time with its do's and don'ts. */
export function WidgetBuyers({ buyers }: { buyers: Buyer[] }) {
  const t = useTranslations('widget.buyers');
  const [open, setOpen] = useState(true);
  const [openRow, setOpenRow] = useState<number | null>(null);
  return (
    <section className={classes.section} aria-label={t('whosOn')}>
      <button type="button" className={classes.sectionHeader} aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <span>{t('whosOn')}</span>
        {open ? <IconChevronDown size={12} aria-hidden /> : <IconChevronRight size={12} aria-hidden />}
        {open ? <span className={classes.hint}>{t('tapHint')}</span> : null}
      </button>
      {open ? (
        <ul style={{ listStyle: 'none', margin: 0, padding: 0 }}>
          {buyers.map((buyer, index) => (
            <BuyerRow
              key={`${buyer.name}-${index}`}
              buyer={buyer}
              open={openRow === index}
              onToggle={() => setOpenRow((current) => (current === index ? null : index))}
            />
          ))}
        </ul>
      ) : null}
    </section>
  );
}

function BuyerRow({ buyer, open, onToggle }: { buyer: Buyer; open: boolean; onToggle: () => void }) {
  const t = useTranslations('widget.buyers');
  const color = scoreColor(buyer.compatibilityScore);
  const details = buyerHasDetails(buyer);
  const content = (
    <>
      <span className={`${classes.rowDot} ${open ? classes.rowDotOpen : ''}`} aria-hidden />
      <span className={classes.rowName}>{buyer.name}</span>
      <span className={classes.rowStyle}>{buyer.style ?? ''}</span>
      {color ? (
        // A bare number in a coloured dot says nothing of what it measures: the hover and a screen reader name it.
        <span
          className={classes.badge}
          data-score-color={color}
          title={t('score', { score: buyer.compatibilityScore ?? 0 })}
          style={{ background: `var(--mantine-color-${BADGE_FILL[color]})`, color: BADGE_TEXT[color] }}
        >
          <span aria-hidden>{buyer.compatibilityScore}</span>
          <VisuallyHidden>{t('score', { score: buyer.compatibilityScore ?? 0 })}</VisuallyHidden>
        </span>
      ) : null}
    </>
  );
  const summary = [buyer.jobTitle, buyer.compatibilityLevel].filter(Boolean).join(' · ');
  return (
    <li>
      {details ? (
        <button type="button" className={classes.row} aria-expanded={open} onClick={onToggle}>
          {content}
        </button>
      ) : (
        <div className={classes.row}>{content}</div>
      )}
      {open && details ? (
        <div className={classes.details}>
          {summary ? <div className={classes.secondary}>{summary}</div> : null}
          {buyer.do ? (
            <div>
              <span className={classes.doLabel}>{t('do')}</span> {buyer.do}
            </div>
          ) : null}
          {buyer.dont ? (
            <div>
              <span className={classes.dontLabel}>{t('dont')}</span> {buyer.dont}
            </div>
          ) : null}
        </div>
      ) : null}
    </li>
  );
}
