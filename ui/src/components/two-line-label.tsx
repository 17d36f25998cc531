import { Box, Text } from '@mantine/core';
import type { ReactNode } from 'react';

/** A menu entry's label with a dimmed second line under it. */
export function TwoLineLabel({ label, detail }: { label: ReactNode; detail?: ReactNode }) {
  return (
    <Box miw={0}>
      <Text fz="sm" lh={1.35}>
        {label}
      </Text>
      {detail ? (
        <Text fz="micro" c="dimmed" lh={1.35}>
          {detail}
        </Text>
      ) : null}
    </Box>
  );
}
