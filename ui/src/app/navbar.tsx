import {
  ActionIcon,
  Box,
  Group,
  Image,
  NavLink,
  Stack,
  useMantineColorScheme,
} from '@mantine/core';
import { IconLayoutSidebarLeftCollapse, IconLayoutSidebarLeftExpand, IconVideo, IconX } from '@tabler/icons-react';
import { useEffect, useRef } from 'react';
import { NavLink as RouterNavLink, useMatch } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import type { ActiveSession } from '../api';
import { LiveSessionBadge } from './live-session-badge';
import { UserMenu } from './user-menu';
import { WorkspaceSwitcher } from './workspace-switcher';
import { DeferredTooltip } from '../components';

export interface NavbarProps {
  /** Drawn as icons only (never in the narrow layout). */
  collapsed: boolean;
  /** The narrow layout: a close button instead of the collapse toggle. */
  narrow: boolean;
  onToggleCollapsed: () => void;
  onClose: () => void;
  activeSession: ActiveSession | null;
}

/** The product logo for the scheme (an undetermined scheme counts as dark here), 24 or 28 px high by default. */
export function Logo({ collapsed, height }: { collapsed: boolean; height?: number }) {
  const { colorScheme } = useMantineColorScheme();
  const light = colorScheme === 'light';
  const src = collapsed
    ? light
      ? '/logos/halvern-small.svg'
      : '/logos/halvern-small-white.svg'
    : light
      ? '/logos/halvern-colorful.svg'
      : '/logos/halvern-white.svg';
  return <Image src={src} alt="Halvern" h={height ?? (collapsed ? 24 : 28)} w="auto" fit="contain" />;
}

/** The navigation column: logo, workspace, the meetings entry, and at the bottom the live badge and the user. */
export function Navbar({ collapsed, narrow, onToggleCollapsed, onClose, activeSession }: NavbarProps) {
  const t = useTranslations('sidebar');
  const onSessions = useMatch('/sessions') !== null;
  // The toggle is drawn anew in the other layout: give it the focus back so the keyboard stays where it was.
  const toggleRef = useRef<HTMLButtonElement>(null);
  const refocusToggle = useRef(false);
  useEffect(() => {
    if (!refocusToggle.current) return;
    refocusToggle.current = false;
    toggleRef.current?.focus();
  }, [collapsed]);

  const toggle = narrow ? (
    <ActionIcon variant="subtle" color="gray" size="lg" onClick={onClose} aria-label={t('closeSidebar')} data-drawer-close>
      <IconX size={18} stroke={1.6} aria-hidden />
    </ActionIcon>
  ) : (
    <DeferredTooltip label={collapsed ? t('expandSidebar') : t('collapseSidebar')} position="right" withArrow openDelay={400}>
      <ActionIcon
        ref={toggleRef}
        variant="subtle"
        color="gray"
        size="lg"
        onClick={() => {
          refocusToggle.current = true;
          onToggleCollapsed();
        }}
        aria-label={collapsed ? t('expandSidebar') : t('collapseSidebar')}
      >
        {collapsed ? (
          <IconLayoutSidebarLeftExpand size={18} stroke={1.6} />
        ) : (
          <IconLayoutSidebarLeftCollapse size={18} stroke={1.6} />
        )}
      </ActionIcon>
    </DeferredTooltip>
  );

  return (
    <Stack gap={0} h="100%">
      {collapsed ? (
        <Stack align="center" gap="xs" pt="md" pb="sm">
          <Logo collapsed />
          {toggle}
        </Stack>
      ) : (
        <Group justify="space-between" wrap="nowrap" px="md" pt="md" pb="sm" mih={56}>
          <Logo collapsed={false} />
          {toggle}
        </Group>
      )}

      <Box px={collapsed ? 'xs' : 'md'} pb="sm">
        <WorkspaceSwitcher collapsed={collapsed} />
      </Box>

      {/* A plain scrolling box: the toolkit's drawn scrollbars would bring their code (and the floating-layer
          library it shares helpers with) into every window's start for a list of one link. */}
      <Box flex={1} mih={0} px={collapsed ? 'xs' : 'sm'} style={{ overflowY: 'auto' }}>
        {collapsed ? (
          <Stack align="center" pt={4}>
            <DeferredTooltip label={t('liveSessions')} position="right" withArrow>
              <ActionIcon
                component={RouterNavLink}
                to="/sessions"
                size={42}
                radius="md"
                variant={onSessions ? 'light' : 'subtle'}
                color={onSessions ? 'primary' : 'gray'}
                aria-label={t('liveSessions')}
              >
                <IconVideo size={20} stroke={1.6} />
              </ActionIcon>
            </DeferredTooltip>
          </Stack>
        ) : (
          <NavLink
            component={RouterNavLink}
            to="/sessions"
            label={t('liveSessions')}
            leftSection={<IconVideo size={19} stroke={1.6} />}
            active={onSessions}
            variant="light"
            color="primary"
            styles={{ root: { borderRadius: 'var(--mantine-radius-md)' }, label: { fontSize: 'var(--mantine-font-size-sm)' } }}
            py={9}
          />
        )}
      </Box>

      <Stack gap="sm" px={collapsed ? 'xs' : 'md'} pb="md" pt="sm" align={collapsed ? 'center' : 'stretch'}>
        <LiveSessionBadge activeSession={activeSession} collapsed={collapsed} />
        <UserMenu collapsed={collapsed} />
      </Stack>
    </Stack>
  );
}
