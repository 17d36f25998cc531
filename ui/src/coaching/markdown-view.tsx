import { Anchor, Blockquote, Box, Code, Divider, List, Text, Title, type TitleOrder } from '@mantine/core';
import { Fragment, useMemo, type MouseEvent, type ReactNode } from 'react';
import { hostBridge, openUrl } from '../host';
import { parseMarkdown, safeHref, type Block, type Inline } from './logic/markdown';

/**
 * The program's windows open no other window and never leave the app, so a link goes to the system browser (or the
 * mail program) through the host. Outside the program the link opens a new tab as usual.
 */
function openOutside(event: MouseEvent<HTMLAnchorElement>, href: string) {
  if (!hostBridge()) return;
  event.preventDefault();
  openUrl(href).catch((error: unknown) => console.warn('[links] could not open a link:', error));
}

function renderInline(nodes: Inline[]): ReactNode {
  return nodes.map((node, i) => {
    switch (node.type) {
      case 'text':
        return <Fragment key={i}>{node.text}</Fragment>;
      case 'code':
        return <Code key={i}>{node.text}</Code>;
      case 'strong':
        return <strong key={i}>{renderInline(node.children)}</strong>;
      case 'strike':
        return <s key={i}>{renderInline(node.children)}</s>;
      case 'em':
        return <em key={i}>{renderInline(node.children)}</em>;
      case 'link': {
        const href = safeHref(node.href);
        // A link to anywhere but the web or mail is shown as its words only.
        if (!href) return <Fragment key={i}>{renderInline(node.children)}</Fragment>;
        return (
          <Anchor key={i} href={href} target="_blank" rel="noopener noreferrer" inherit onClick={(event) => openOutside(event, href)}>
            {renderInline(node.children)}
          </Anchor>
        );
      }
      default:
        return null;
    }
  });
}

function renderBlock(block: Block, i: number, size: string): ReactNode {
  switch (block.type) {
    case 'code':
      return (
        <Code key={i} block data-language={block.language ?? undefined} style={{ whiteSpace: 'pre-wrap' }}>
          {block.text}
        </Code>
      );
    case 'heading':
      return (
        <Title key={i} order={Math.min(6, Math.max(3, block.level + 2)) as TitleOrder} style={{ whiteSpace: 'pre-wrap' }}>
          {renderInline(block.children)}
        </Title>
      );
    case 'rule':
      return <Divider key={i} my={4} />;
    case 'quote':
      return (
        <Blockquote key={i} p="xs" fz={size} style={{ whiteSpace: 'pre-wrap' }}>
          {renderInline(block.children)}
        </Blockquote>
      );
    case 'list':
      return (
        <List key={i} type={block.ordered ? 'ordered' : 'unordered'} fz={size} spacing={2} withPadding>
          {block.items.map((item, j) => (
            <List.Item key={j} style={{ whiteSpace: 'pre-wrap' }}>
              {renderInline(item)}
            </List.Item>
          ))}
        </List>
      );
    case 'paragraph':
      return (
        <Text key={i} fz={size} lh={1.55} style={{ whiteSpace: 'pre-wrap', overflowWrap: 'anywhere' }}>
          {renderInline(block.children)}
        </Text>
      );
    default:
      return null;
  }
}

/**
 * A message's text as safe Markdown: headings, rules, quotes, lists, code, links, bold, italic and struck-through
 * text, and nothing else. The text is never handed to the page as HTML.
 */
export function MarkdownView({ content, size = 'sm' }: { content: string; size?: string }) {
  const blocks = useMemo(() => parseMarkdown(content), [content]);
  if (content.trim() === '') return null;
  return (
    <Box className="halvern-markdown" style={{ display: 'flex', flexDirection: 'column', gap: 6, minWidth: 0 }}>
      {blocks.map((block, i) => renderBlock(block, i, size))}
    </Box>
  );
}
