import { Box } from '@mantine/core';

/** A small pulsing dot that marks something live; the pulse stops under reduced motion. */
export function LiveDot({ color = 'teal', size = 8 }: { color?: string; size?: number }) {
  return (
    <Box
      component="span"
      className="halvern-live-dot"
      aria-hidden
      style={{
        display: 'inline-block',
        flex: 'none',
        width: size,
        height: size,
        borderRadius: '50%',
        backgroundColor: `var(--mantine-color-${color}-5)`,
        animation: 'halvern-live-pulse 1.6s ease-out infinite',
      }}
    />
  );
}
