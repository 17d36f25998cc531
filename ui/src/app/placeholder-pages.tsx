import { Box, Group, Paper, Text, ThemeIcon, Title } from '@mantine/core';
import { IconSparkles } from '@tabler/icons-react';
import { useEffect } from 'react';
import { useTranslations } from 'use-intl';
import { useDocumentTitle } from '../components';

// The stand-in for the widget screen that later work replaces ("/widget/:calendarEventId"). It keeps the window
// usable and honest until the real screen lands.

/** Keeps the page background transparent while the caller is shown (the widget window is see-through). */
function useTransparentPage(): void {
  useEffect(() => {
    const root = document.documentElement;
    root.classList.add('halvern-transparent-page');
    return () => root.classList.remove('halvern-transparent-page');
  }, []);
}

/** Placeholder for `WidgetPage`: a small card on a transparent window. */
export function WidgetPagePlaceholder() {
  const t = useTranslations('placeholders');
  useTransparentPage();
  useDocumentTitle(t('widgetTitle'));
  return (
    <Box component="main" p={8} h="100%">
      <Paper h="100%" radius="lg" withBorder shadow="md" p="lg" style={{ display: 'flex', alignItems: 'center' }}>
        <Group gap="md" wrap="nowrap" align="center">
          <ThemeIcon size={44} radius="xl" variant="light" color="primary">
            <IconSparkles size={22} stroke={1.6} aria-hidden />
          </ThemeIcon>
          <Box miw={0}>
            <Title order={1} fz="sm" fw={600}>
              {t('widgetTitle')}
            </Title>
            <Text fz="label" c="dimmed" lh={1.5}>
              {t('widgetBody')}
            </Text>
          </Box>
        </Group>
      </Paper>
    </Box>
  );
}
