import { Box, Button, Center, Group, Loader, NativeSelect, Paper, Stack, Text, Title, UnstyledButton, VisuallyHidden } from '@mantine/core';
import { useElementSize, useMergedRef, useReducedMotion } from '@mantine/hooks';
import { IconCheck, IconCopy, IconFileText, IconSend } from '@tabler/icons-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslations } from 'use-intl';
import { writeClipboardText } from '../host';
import { activeSectionIndex } from './logic/active-section';
import { summaryPlainText } from './logic/plain-text';
import { buildDisplaySections, COLLAPSED_ROWS, sectionColumns, summaryOverview, twoDigits } from './logic/sections';
import type { DisplaySection, Summary, SummaryRow } from './logic/types';
import type { SharingContext } from './share-api';
import { ShareDialog } from './share-dialog';
import classes from './summary.module.css';
import { toneClass } from './tone';

/** Where a jumped-to section's top lands under the sticky bar. */
const JUMP_GAP = 16;
/** The view is narrow (one select instead of pills) at this width or less. */
const NARROW_WIDTH = 900;
const COPIED_MS = 2000;

function useSectionLabel() {
  const t = useTranslations('liveSession.summary');
  return useCallback(
    (section: DisplaySection) => section.title ?? t(`sections.${section.key as Exclude<DisplaySection['key'], `custom-${number}`>}`),
    [t],
  );
}

function Row({ row, index, section }: { row: SummaryRow; index: number; section: DisplaySection }) {
  const t = useTranslations('liveSession.summary');
  const muted = section.tone !== 'do';
  return (
    <li className={classes.row}>
      <span className={classes.number} aria-hidden>
        {twoDigits(index + 1)}
      </span>
      <Box style={{ minWidth: 0 }}>
        {row.kind === 'handled' ? (
          <>
            <Text fz="sm" fw={700}>
              {row.title}
            </Text>
            <Text fz="sm" className={muted ? classes.muted : undefined}>
              {row.text}
            </Text>
            {row.handling ? (
              <Text fz="sm" className={classes.toned} mt={2}>
                {t('handlingLabel')}: {row.handling}
              </Text>
            ) : null}
          </>
        ) : (
          <>
            <Text fz="sm" className={muted ? classes.muted : undefined}>
              {row.text}
            </Text>
            {row.kind === 'owned' && row.ownerLine ? (
              <Text fz="xs" fw={500} className={classes.toned} mt={2}>
                {row.ownerLine}
              </Text>
            ) : null}
          </>
        )}
      </Box>
    </li>
  );
}

function SectionBlock({
  section,
  label,
  width,
  expanded,
  onToggle,
  sectionRef,
}: {
  section: DisplaySection;
  label: string;
  width: number | null;
  expanded: boolean;
  onToggle: () => void;
  sectionRef: (element: HTMLElement | null) => void;
}) {
  const t = useTranslations('liveSession.summary');
  const total = section.rows.length;
  const rows = expanded ? section.rows : section.rows.slice(0, COLLAPSED_ROWS);
  const columns = sectionColumns(rows.length, width);
  const headingId = `summary-section-${section.key}`;
  return (
    <section
      ref={sectionRef}
      aria-labelledby={headingId}
      tabIndex={-1}
      data-section-key={section.key}
      className={`${classes.section} ${toneClass(section.tone)} ${section.tone === 'do' ? classes.sectionDo : ''}`}
      style={{ outline: 'none' }}
    >
      <h3 className={classes.heading} id={headingId}>
        <span className={`${classes.dot} ${classes.toned}`} aria-hidden />
        <span>{label}</span>
        <span className={`${classes.count} ${classes.toned}`} aria-hidden>
          {twoDigits(total)}
        </span>
        <VisuallyHidden>{t('rowCount', { count: total })}</VisuallyHidden>
        <span className={classes.rule} aria-hidden />
      </h3>
      <ol className={classes.rows} style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
        {rows.map((row, index) => (
          <Row key={index} row={row} index={index} section={section} />
        ))}
      </ol>
      {total > COLLAPSED_ROWS ? (
        <Button variant="subtle" size="compact-sm" mt="xs" onClick={onToggle} aria-expanded={expanded}>
          {expanded ? t('showLess') : t('showAll', { count: total })}
        </Button>
      ) : null}
    </section>
  );
}

function EmptySummary({ pending }: { pending: boolean }) {
  const t = useTranslations('liveSession.summary');
  return (
    <Center flex={1} p="lg">
      <Paper withBorder radius="md" p="xl" maw={460} ta="center">
        <Stack align="center" gap="sm">
          {pending ? <Loader size="sm" aria-hidden /> : <IconFileText size={28} stroke={1.5} aria-hidden />}
          <Title order={4} fw={600}>
            {pending ? t('pendingTitle') : t('emptyTitle')}
          </Title>
          <Text fz="sm" c="dimmed" lh={1.6} role={pending ? 'status' : undefined}>
            {pending ? t('pendingReason') : t('emptyReason')}
          </Text>
        </Stack>
      </Paper>
    </Center>
  );
}

type CopyState = 'idle' | 'copied' | 'failed';

/**
 * The summary tab: the overview and the summary's sections under a sticky "Jump to" bar, with "Copy summary" and,
 * when the page can share, "Share".
 */
export function SummaryView({ summary, sharing }: { summary: Summary; sharing: SharingContext | null }) {
  const t = useTranslations('liveSession.summary');
  const sectionLabel = useSectionLabel();
  const reduceMotion = useReducedMotion();
  const sections = useMemo(() => buildDisplaySections(summary), [summary]);
  const overview = useMemo(() => summaryOverview(summary), [summary]);

  const { ref: sizeRef, width: measuredWidth } = useElementSize();
  const width = measuredWidth > 0 ? measuredWidth : null;
  const barRef = useRef<HTMLDivElement | null>(null);
  const scrollerRef = useRef<HTMLDivElement | null>(null);
  const scrollerAndSizeRef = useMergedRef(scrollerRef, sizeRef);
  const sectionElements = useRef(new Map<string, HTMLElement>());

  const [expanded, setExpanded] = useState<Record<string, boolean>>({});
  const [active, setActive] = useState(0);
  const [copy, setCopy] = useState<CopyState>('idle');
  const [shareOpen, setShareOpen] = useState(false);
  const closeShare = useCallback(() => setShareOpen(false), []);

  // A new summary (the poll brought more) starts collapsed again.
  useEffect(() => {
    setExpanded({});
  }, [summary]);

  const updateActive = useCallback(() => {
    const scroller = scrollerRef.current;
    if (!scroller) return;
    const origin = scroller.getBoundingClientRect();
    const boxes = sections.map((section) => {
      const rect = sectionElements.current.get(section.key)?.getBoundingClientRect();
      return rect ? { top: rect.top - origin.top, bottom: rect.bottom - origin.top } : { top: Infinity, bottom: Infinity };
    });
    setActive((previous) => Math.min(activeSectionIndex(boxes, scroller.clientHeight, previous), Math.max(sections.length - 1, 0)));
  }, [sections]);

  useEffect(() => {
    const scroller = scrollerRef.current;
    if (!scroller) return undefined;
    let frame = 0;
    const onScroll = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        updateActive();
      });
    };
    scroller.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      scroller.removeEventListener('scroll', onScroll);
      if (frame) cancelAnimationFrame(frame);
    };
  }, [updateActive]);

  useEffect(() => {
    if (copy === 'idle') return undefined;
    const timer = setTimeout(() => setCopy('idle'), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copy]);

  const jumpTo = (key: string) => {
    const scroller = scrollerRef.current;
    const element = sectionElements.current.get(key);
    if (!scroller || !element) return;
    // The bar is sticky, so its bottom edge stays where it is while the area scrolls under it.
    const barBottom = barRef.current?.getBoundingClientRect().bottom ?? scroller.getBoundingClientRect().top;
    const top = scroller.scrollTop + element.getBoundingClientRect().top - barBottom - JUMP_GAP;
    scroller.scrollTo({ top: Math.max(0, top), behavior: reduceMotion ? 'auto' : 'smooth' });
    element.focus({ preventScroll: true });
  };

  const copySummary = async () => {
    const text = summaryPlainText(overview, sections, {
      callSummary: t('callSummary'),
      handlingLabel: t('handlingLabel'),
      sectionLabel,
    });
    try {
      await writeClipboardText(text);
      setCopy('copied');
    } catch (error) {
      console.error('[summary] copy failed', error);
      setCopy('failed');
    }
  };

  if (sections.length === 0 && !overview) {
    return <EmptySummary pending={summary.status === 'pending'} />;
  }

  const narrow = width !== null && width <= NARROW_WIDTH;
  const activeKey = sections[active]?.key;

  return (
    <Box
      ref={scrollerAndSizeRef}
      className={classes.scroller}
      data-summary-view
    >
      <div ref={barRef} className={classes.bar}>
        {sections.length > 0 ? (
          narrow ? (
            <NativeSelect
              size="xs"
              label={t('jumpTo')}
              styles={{ root: { display: 'flex', alignItems: 'center', gap: 8, flex: 1, minWidth: 0 }, label: { flex: 'none' } }}
              value={activeKey}
              onChange={(event) => {
                const index = sections.findIndex((s) => s.key === event.currentTarget.value);
                if (index >= 0) setActive(index);
                jumpTo(event.currentTarget.value);
              }}
              data={sections.map((section) => ({
                value: section.key,
                label: t('jumpOption', { label: sectionLabel(section), count: section.rows.length }),
              }))}
            />
          ) : (
            <nav aria-label={t('jumpTo')} className={classes.pills} style={{ alignItems: 'center' }}>
              <Text fz="xs" fw={600} c="dimmed" tt="uppercase" mr={4} aria-hidden>
                {t('jumpTo')}
              </Text>
              {sections.map((section, index) => (
                <UnstyledButton
                  key={section.key}
                  className={`${classes.pill} ${toneClass(section.tone)}`}
                  aria-current={index === active ? 'true' : undefined}
                  onClick={() => {
                    setActive(index);
                    jumpTo(section.key);
                  }}
                >
                  <span>{sectionLabel(section)}</span>
                  <span className={`${classes.count} ${classes.toned}`} aria-hidden>
                    {twoDigits(section.rows.length)}
                  </span>
                  <VisuallyHidden>{t('rowCount', { count: section.rows.length })}</VisuallyHidden>
                </UnstyledButton>
              ))}
            </nav>
          )
        ) : (
          <Box flex={1} />
        )}
        <Group gap="xs" wrap="nowrap" ml="auto">
          <Button
            size="xs"
            variant="default"
            color={copy === 'copied' ? 'teal' : undefined}
            leftSection={copy === 'copied' ? <IconCheck size={14} /> : <IconCopy size={14} />}
            onClick={() => void copySummary()}
          >
            {copy === 'copied' ? t('copiedLabel') : t('copyButton')}
          </Button>
          {sharing ? (
            <Button size="xs" leftSection={<IconSend size={14} />} onClick={() => setShareOpen(true)}>
              {t('shareButton')}
            </Button>
          ) : null}
        </Group>
      </div>
      {copy === 'failed' ? (
        <Text role="alert" fz="sm" c="red" px="lg" pt="sm">
          {t('copyFailed')}
        </Text>
      ) : null}
      <div className={classes.body}>
        {overview ? (
          <Box>
            <Text fz="xs" fw={600} c="dimmed" tt="uppercase" mb={6} style={{ letterSpacing: 0.5 }}>
              {t('callSummary')}
            </Text>
            <Text fz="lg" lh={1.6}>
              {overview}
            </Text>
          </Box>
        ) : null}
        {sections.map((section) => (
          <SectionBlock
            key={section.key}
            section={section}
            label={sectionLabel(section)}
            width={width}
            expanded={!!expanded[section.key]}
            onToggle={() => setExpanded((all) => ({ ...all, [section.key]: !all[section.key] }))}
            sectionRef={(element) => {
              if (element) sectionElements.current.set(section.key, element);
              else sectionElements.current.delete(section.key);
            }}
          />
        ))}
      </div>
      {sharing ? <ShareDialog opened={shareOpen} onClose={closeShare} sharing={sharing} /> : null}
    </Box>
  );
}
