import { Box } from '@mantine/core';
import { usePulse } from './use-pulse';

/**
 * A small dot that marks something live. It pulses in a few discrete steps on the page's shared slow clock (see
 * pulse-ticker), never as an endless animation; it rests while the page is hidden and under reduced motion.
 */
export function LiveDot({ color = 'teal', size = 8 }: { color?: string; size?: number }) {
  const ref = usePulse<HTMLSpanElement>();
  return (
    <Box
      ref={ref}
      component="span"
      className="halvern-live-dot"
      aria-hidden
      style={{
        width: size,
        height: size,
        color: `var(--mantine-color-${color}-5)`,
      }}
    />
  );
}
