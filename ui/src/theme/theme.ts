import {
  createTheme,
  Loader,
  rem,
  type CSSVariablesResolver,
  type MantineColorsTuple,
  type MantineTheme,
  type MantineThemeComponent,
  type ModalProps,
} from '@mantine/core';
import { SteppedLoader } from '../components';

const primary: MantineColorsTuple = [
  '#eef3fe',
  '#d9e5fc',
  '#b4caf9',
  '#8caef5',
  '#6f99f1',
  '#5c8bef',
  '#5283ed',
  '#3f6ad6',
  '#3256ac',
  '#274785',
];

const gray: MantineColorsTuple = [
  '#f9fafb',
  '#f3f4f6',
  '#e5e7eb',
  '#d1d5db',
  '#9ca3af',
  '#6b7280',
  '#4b5563',
  '#374151',
  '#1f2937',
  '#111827',
];

// Shades 0 to 9 as the product has always had them; the order is deliberately not monotonic (4 is a border tone,
// 6 the dark surface, 7 the dark page).
const dark: MantineColorsTuple = [
  '#f2f3f5',
  '#e6e8eb',
  '#d1d4d9',
  '#b8bcc3',
  '#273249',
  '#868d9b',
  '#0F192E',
  '#071022',
  '#3b475f',
  '#1a202c',
];

/** Cards, papers and tables draw on this instead of the page colour. */
export const SURFACE = { light: '#FCFCFC', dark: '#0F192E' } as const;

const SYSTEM_SANS =
  "-apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, Helvetica, Arial, sans-serif, 'Apple Color Emoji', 'Segoe UI Emoji'";
const SYSTEM_MONO = "ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, 'Liberation Mono', 'Courier New', monospace";
// Manrope comes in only for Greek letters, which Poppins lacks.
const FONT_FAMILY = `Poppins, Manrope, 'Noto Sans Devanagari', Hind, ${SYSTEM_SANS}`;

const DIALOG_SIZES: Record<string, string> = { '2xl': rem(1080), '3xl': rem(1400) };

const inputDefaults = { defaultProps: { size: 'md' } };

export const theme = createTheme({
  // Full scale: at 0.85 the small sizes came out under 12 px, too small to read.
  scale: 1,
  primaryColor: 'primary',
  // White text needs shade 7 to stay readable on a filled control (shade 6 gave 3.6:1); the light scheme's coloured
  // text tones come from the resolver below.
  primaryShade: 7,
  colors: { primary, gray, dark },
  fontFamily: FONT_FAMILY,
  fontFamilyMonospace: SYSTEM_MONO,
  headings: {
    fontFamily: FONT_FAMILY,
    fontWeight: '700',
    sizes: {
      h1: { fontSize: rem(36), lineHeight: '1.3' },
      h2: { fontSize: rem(30), lineHeight: '1.35' },
      h3: { fontSize: rem(24), lineHeight: '1.4' },
      h4: { fontSize: rem(20), lineHeight: '1.45' },
      h5: { fontSize: rem(18), lineHeight: '1.5' },
      h6: { fontSize: rem(16), lineHeight: '1.5' },
    },
  },
  fontSizes: {
    xs: rem(12),
    sm: rem(14),
    md: rem(16),
    lg: rem(18),
    xl: rem(20),
    label: rem(12.5),
    micro: rem(12),
  },
  radius: { xs: rem(2), sm: rem(4), md: rem(8), lg: rem(12), xl: rem(32) },
  defaultRadius: 'md',
  spacing: { xs: rem(8), sm: rem(10), md: rem(14), lg: rem(18), xl: rem(28) },
  breakpoints: { xs: '36em', sm: '48em', md: '62em', lg: '75em', xl: '88em' },
  defaultGradient: { from: 'primary.6', to: 'primary.4', deg: 135 },
  respectReducedMotion: true,
  cursorType: 'pointer',
  // Plain objects rather than `Component.extend(…)`: naming a component here would put its code into the start-up
  // bundle of every window, whether or not a screen of that window uses it.
  components: {
    Modal: {
      defaultProps: { centered: true, transitionProps: { transition: 'pop', duration: 240 } },
      vars: (_theme: MantineTheme, props: ModalProps) =>
        typeof props.size === 'string' && props.size in DIALOG_SIZES
          ? { root: { '--modal-size': DIALOG_SIZES[props.size] }, content: {} }
          : { root: {}, content: {} },
    },
    Button: { defaultProps: { size: 'compact-xl', fw: 400, fz: 'sm' } },
    TextInput: inputDefaults,
    PasswordInput: inputDefaults,
    NumberInput: inputDefaults,
    Textarea: inputDefaults,
    Select: inputDefaults,
    // No focus placeholder: a menu that opens focuses its first item (or its field), and the role=menu holds only
    // items, which screen readers need.
    Menu: {
      defaultProps: { transitionProps: { transition: 'pop', duration: 180 }, withInitialFocusPlaceholder: false },
    },
    // Tooltips name the icon-only controls of the collapsed column: keyboard users must see them too.
    Tooltip: { defaultProps: { events: { hover: true, focus: true, touch: false } } },
    Popover: { defaultProps: { transitionProps: { transition: 'pop-top-right', duration: 180 } } },
    // Every loader, buttons' included, steps on the page's slow clock instead of spinning at the frame rate.
    Loader: Loader.extend({ defaultProps: { loaders: { ...Loader.defaultLoaders, stepped: SteppedLoader }, type: 'stepped' } }),
  } satisfies Record<string, MantineThemeComponent>,
});

/**
 * Text tones for the light scheme, where the toolkit writes coloured text (badges, active links, the red menu entry,
 * the light avatar) in the filled shade: on white and on their own 10 % tints those reach only 2.3 to 3.6 to 1.
 * These reach at least 4.5 to 1 on both. The dark scheme's tones (shade 2 to 4 of each colour) already do.
 */
export const LIGHT_TEXT_TONES: Record<string, string> = {
  primary: 'var(--mantine-color-primary-8)',
  // Darker than shade 9: a failed meeting's red pill sits on the row's own red tint, where shade 9 reads 4.1:1.
  red: '#b02525',
  teal: '#08694d',
  orange: '#a33a07',
  yellow: '#855000',
  // Status pills and avatars of the meetings list.
  indigo: 'var(--mantine-color-indigo-9)',
  blue: 'var(--mantine-color-blue-9)',
  green: '#1e6b30',
  pink: 'var(--mantine-color-pink-9)',
  grape: 'var(--mantine-color-grape-9)',
  cyan: '#0b6170',
};

const lightTextVariables = Object.fromEntries(
  Object.entries(LIGHT_TEXT_TONES).flatMap(([color, tone]) => [
    [`--mantine-color-${color}-text`, tone],
    [`--mantine-color-${color}-light-color`, tone],
  ]),
);

// Filled red (the banners' "Try again", the delete dialog) in shade 7 gives white text 3.8:1; shade 9 gives 5.5:1,
// and the hover goes darker still instead of back to a lighter shade. The toolkit sets these per scheme, so they are
// overridden per scheme too.
const FILLED_RED = {
  '--mantine-color-red-filled': 'var(--mantine-color-red-9)',
  '--mantine-color-red-filled-hover': '#a61e1e',
};

/**
 * Extra variables for both schemes: the surface of cards and the quiet border of the frame's columns. The toolkit's dark hover tone is shade 5, which in this palette is a light
 * grey; hovers use the border-adjacent shade 8 instead so they stay dark.
 */
export const cssVariablesResolver: CSSVariablesResolver = () => ({
  variables: {
    // Text drawn on the sign-in screen's own dark backdrop, whatever the scheme.
    '--halvern-backdrop-text-dimmed': 'var(--mantine-color-dark-2)',
  },
  light: {
    '--halvern-surface': SURFACE.light,
    '--halvern-border': 'var(--mantine-color-gray-2)',
    '--halvern-row-hover': 'var(--mantine-color-gray-1)',
    '--mantine-color-anchor': LIGHT_TEXT_TONES.primary,
    ...lightTextVariables,
    ...FILLED_RED,
  },
  dark: {
    ...FILLED_RED,
    '--halvern-surface': SURFACE.dark,
    '--halvern-border': 'var(--mantine-color-dark-4)',
    '--mantine-color-default-hover': 'var(--mantine-color-dark-8)',
    // The table's own dark hover (shade 5) is a light grey here, under which row texts fall to 2:1 and 3:1.
    '--halvern-row-hover': 'var(--mantine-color-dark-8)',
  },
});
