import { IconVideo } from '@tabler/icons-react';
import { useTranslations } from 'use-intl';
import classes from './meetings-table.module.css';

// Small drawings of our own for the three platforms (a coloured tile with a simple white mark), so a row is
// recognisable at a glance without copying anyone's brand artwork.
function Tile({ colour, children }: { colour: string; children: React.ReactNode }) {
  return (
    <svg width={16} height={16} viewBox="0 0 16 16" aria-hidden focusable="false" style={{ flex: 'none' }}>
      <rect width={16} height={16} rx={4} fill={colour} />
      {children}
    </svg>
  );
}

const GLYPHS: Record<string, React.ReactNode> = {
  zoom: (
    <Tile colour="#2f7cf6">
      <rect x={3} y={5} width={7} height={6} rx={1.5} fill="#fff" />
      <path d="M10.5 7.4 13 5.8v4.4l-2.5-1.6z" fill="#fff" />
    </Tile>
  ),
  google_meet: (
    <Tile colour="#1e8e5a">
      <path d="M3 6.2a1.2 1.2 0 0 1 1.2-1.2H9.8A1.2 1.2 0 0 1 11 6.2v3.6A1.2 1.2 0 0 1 9.8 11H4.2A1.2 1.2 0 0 1 3 9.8z" fill="#fff" />
      <path d="M11 7.2 13.2 5.6v4.8L11 8.8z" fill="#f5c542" />
    </Tile>
  ),
  teams: (
    <Tile colour="#5b5fc7">
      <rect x={3.5} y={4.5} width={7} height={1.8} rx={0.6} fill="#fff" />
      <rect x={6.1} y={4.5} width={1.8} height={7} rx={0.6} fill="#fff" />
      <circle cx={12} cy={6} r={1.3} fill="#fff" />
    </Tile>
  ),
};

type KnownPlatform = 'zoom' | 'google_meet' | 'teams';

function isKnownPlatform(value: string): value is KnownPlatform {
  return value === 'zoom' || value === 'google_meet' || value === 'teams';
}

/**
 * The meeting's conferencing platform as a glyph and a name; "—" without one. Plain elements styled as the toolkit's
 * small text: one of these mounts in every row of every new page of a search.
 */
export function PlatformSource({ platform }: { platform: unknown }) {
  const t = useTranslations('history.source');
  if (typeof platform !== 'string' || platform.trim() === '') {
    return <p className={`${classes.text} ${classes.dimmed}`}>—</p>;
  }
  const known = isKnownPlatform(platform);
  return (
    <div className={classes.inlineTight}>
      {known ? GLYPHS[platform] : <IconVideo size={16} stroke={1.6} color="var(--mantine-color-dimmed)" aria-hidden />}
      <p className={`${classes.text} ${classes.truncate}`}>
        {/* Another platform's name is shown as the service sends it (as text, never markup). */}
        {known ? t(platform) : platform}
      </p>
    </div>
  );
}
