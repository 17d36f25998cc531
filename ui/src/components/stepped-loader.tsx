import { Box } from '@mantine/core';
import { useMergedRef } from '@mantine/hooks';
import { forwardRef, type HTMLAttributes } from 'react';
import { usePulse } from './use-pulse';

/**
 * Every loader of the app: three dots that light one after the other on the page's shared slow clock. The toolkit's
 * own loaders spin as endless animations, which make the engine draw 60 frames a second for as long as something
 * loads (a sign-in waiting for the browser can take minutes); these repaint a few pixels a few times a second, and
 * rest under reduced motion and while the page is hidden. Size and colour come from the loader's own variables.
 */
export const SteppedLoader = forwardRef<HTMLSpanElement, HTMLAttributes<HTMLSpanElement>>(function SteppedLoader(
  { className, ...others },
  ref,
) {
  const pulse = usePulse<HTMLSpanElement>();
  return (
    <Box
      component="span"
      className={['halvern-stepped-loader', className].filter(Boolean).join(' ')}
      {...others}
      ref={useMergedRef(ref, pulse)}
    >
      <span />
      <span />
      <span />
    </Box>
  );
});
