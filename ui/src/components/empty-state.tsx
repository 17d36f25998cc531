import { Stack, Text, ThemeIcon, Title } from '@mantine/core';
import type { ReactNode } from 'react';

/** A calm, centred message for a screen with nothing to show yet. */
export function EmptyState({
  icon,
  title,
  children,
  action,
}: {
  icon: ReactNode;
  title?: ReactNode;
  children?: ReactNode;
  action?: ReactNode;
}) {
  return (
    <Stack align="center" gap="sm" maw={420} mx="auto" ta="center" px="lg">
      <ThemeIcon size={56} radius="xl" variant="light" color="primary">
        {icon}
      </ThemeIcon>
      {title ? (
        <Title order={4} fw={600} mt={4}>
          {title}
        </Title>
      ) : null}
      {children ? (
        <Text fz="sm" c="dimmed" lh={1.6}>
          {children}
        </Text>
      ) : null}
      {action}
    </Stack>
  );
}
