/** The widget's two looks: glass lets the desktop show through, normal is opaque. */
export type WidgetMode = 'glass' | 'normal';

/** Browser-storage key of the chosen look. */
export const WIDGET_MODE_KEY = 'widget-mode';

/** Anything but "normal", and nothing stored, is glass. */
export function readWidgetMode(raw: string | null): WidgetMode {
  return raw === 'normal' ? 'normal' : 'glass';
}

/**
 * The look to draw: glass needs a compositing window manager, without one its translucent pixels come out black,
 * so the normal palette stands in.
 */
export function effectiveMode(mode: WidgetMode, composited: boolean): WidgetMode {
  return composited ? mode : 'normal';
}

export interface WidgetPalette {
  containerBg: string;
  containerBorder: string;
  primaryText: string;
  secondaryText: string;
  mutedText: string;
  divider: string;
  backdrop: string;
  pillBg: string;
  buttonBg: string;
  buttonHover: string;
  barDivider: string;
  rowHover: string;
  bubbleBg: string;
  bubbleBorder: string;
  /** The question box's surface. */
  inputBg: string;
}

const GLASS_BACKDROP = 'blur(36px) saturate(180%) brightness(105%)';

const palettes: Record<WidgetMode, Record<'light' | 'dark', WidgetPalette>> = {
  glass: {
    light: {
      // Nearly opaque: the desktop cannot blur what is behind the window, so the tint alone has to hide a busy
      // picture well enough that every text keeps 4.5:1 over white, black or a video frame.
      containerBg: 'rgba(232, 237, 250, 0.9)',
      containerBorder: '1px solid rgba(255,255,255,0.62)',
      primaryText: 'rgba(15,20,45,0.90)',
      // Secondary and muted text are darker than the look's first sketch (0.55 and 0.38): small text needs 4.5:1
      // on the glass over a black picture too.
      secondaryText: 'rgba(15,20,45,0.76)',
      mutedText: 'rgba(15,20,45,0.7)',
      divider: 'rgba(0,0,0,0.06)',
      backdrop: GLASS_BACKDROP,
      pillBg: 'rgba(232, 237, 250, 0.92)',
      buttonBg: 'rgba(255,255,255,0.55)',
      buttonHover: 'rgba(255,255,255,0.85)',
      barDivider: 'rgba(0,0,0,0.06)',
      rowHover: 'rgba(255,255,255,0.45)',
      bubbleBg: 'rgba(255,255,255,0.7)',
      bubbleBorder: '1px solid rgba(255,255,255,0.8)',
      inputBg: 'rgba(255,255,255,0.6)',
    },
    dark: {
      // Nearly opaque for the same reason as the light glass.
      containerBg: 'rgba(12, 16, 32, 0.88)',
      containerBorder: '1px solid rgba(255,255,255,0.10)',
      primaryText: 'rgba(255,255,255,0.90)',
      // Brighter than the first sketch (0.55 and 0.35), for the same reason as in the light glass.
      secondaryText: 'rgba(255,255,255,0.8)',
      mutedText: 'rgba(255,255,255,0.74)',
      divider: 'rgba(255,255,255,0.07)',
      backdrop: GLASS_BACKDROP,
      pillBg: 'rgba(12, 16, 32, 0.9)',
      buttonBg: 'rgba(255,255,255,0.08)',
      buttonHover: 'rgba(255,255,255,0.16)',
      barDivider: 'rgba(255,255,255,0.07)',
      rowHover: 'rgba(255,255,255,0.06)',
      // A darker tint, not a lighter one: light text on it keeps its contrast whatever lies behind the glass.
      bubbleBg: 'rgba(0,0,0,0.22)',
      bubbleBorder: '1px solid rgba(255,255,255,0.10)',
      inputBg: 'rgba(255,255,255,0.06)',
    },
  },
  normal: {
    light: {
      containerBg: '#ffffff',
      containerBorder: '1px solid #e5e7eb',
      primaryText: '#111827',
      secondaryText: '#374151',
      mutedText: '#6b7280',
      divider: '#e5e7eb',
      backdrop: 'none',
      pillBg: '#ffffff',
      buttonBg: '#f3f4f6',
      buttonHover: '#e5e7eb',
      barDivider: '#e5e7eb',
      rowHover: '#f3f4f6',
      bubbleBg: '#eef2ff',
      bubbleBorder: '1px solid #e0e7ff',
      inputBg: '#ffffff',
    },
    dark: {
      containerBg: '#071022',
      containerBorder: '1px solid #273249',
      primaryText: '#f2f3f5',
      secondaryText: '#b8bcc3',
      mutedText: '#868d9b',
      divider: '#273249',
      backdrop: 'none',
      pillBg: '#0d1730',
      buttonBg: '#132039',
      buttonHover: '#1c2b4a',
      barDivider: '#273249',
      rowHover: '#0f1a33',
      bubbleBg: '#16244a',
      bubbleBorder: '1px solid #273249',
      inputBg: '#0b1529',
    },
  },
};

export function widgetPalette(mode: WidgetMode, scheme: 'light' | 'dark'): WidgetPalette {
  return palettes[mode][scheme];
}
