import { Box, Group, Skeleton, Stack, Text, UnstyledButton } from '@mantine/core';
import { IconDotsVertical, IconLogout } from '@tabler/icons-react';
import { type KeyboardEvent, useId, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { useAuth } from '../auth';
import { useAuthStore } from '../session';
import { DeferredTooltip, UsageLine, UsageRing, useUsageSummary } from '../components';
import { displayName, initials } from './logic/identity';
import { useFrameMenus } from './frame-menus';
import classes from './user-menu.module.css';

function UserSkeleton({ collapsed }: { collapsed: boolean }) {
  return (
    <Group gap="sm" wrap="nowrap" px={collapsed ? 0 : 6} py={6} aria-busy="true">
      <Skeleton circle height={38} />
      {collapsed ? null : (
        <Stack gap={6} flex={1}>
          <Skeleton height={10} width="70%" radius="xl" />
          <Skeleton height={8} width="90%" radius="xl" />
        </Stack>
      )}
    </Group>
  );
}

/** The signed-in user at the foot of the column, opening the preferences and sign-out. */
export function UserMenu({ collapsed }: { collapsed: boolean }) {
  const t = useTranslations('user');
  const navigate = useNavigate();
  const { signOut } = useAuth();
  const user = useAuthStore((s) => s.user);
  const usage = useUsageSummary();
  const [opened, setOpened] = useState(false);
  const targetRef = useRef<HTMLButtonElement>(null);
  const purposeId = useId();
  const nameId = useId();
  const { kit, Menu } = useFrameMenus('user', () => setOpened(true), targetRef);

  if (!user) return <UserSkeleton collapsed={collapsed} />;

  const name = displayName(user);
  const letters = initials(user);

  // The initials repeat the name. They are drawn by CSS so that neither screen readers nor the name check count
  // them as text of the button, whose name is the full name.
  const initialsMark = <span className={classes.initials} data-initials={letters} aria-hidden />;
  const avatar = (
    <UsageRing summary={usage} collapsed={collapsed}>
      {initialsMark}
    </UsageRing>
  );

  const target = collapsed ? (
    <DeferredTooltip
      position="right"
      withArrow
      disabled={opened}
      label={
        <Stack gap={0}>
          <Text fz="sm" fw={500}>
            {name}
          </Text>
          {usage ? <UsageLine summary={usage} /> : null}
        </Stack>
      }
    >
      <Menu.Target>
        <UnstyledButton
          ref={targetRef}
          className={classes.collapsedTarget}
          aria-label={`${name}, ${t('accountMenu')}`}
        >
          {avatar}
        </UnstyledButton>
      </Menu.Target>
    </DeferredTooltip>
  ) : (
    <Menu.Target>
      {/* Named by what it shows, then what it opens: the name a voice user says is the one on screen. */}
      <UnstyledButton ref={targetRef} className={classes.target} aria-labelledby={`${nameId} ${purposeId}`}>
        <span id={purposeId} hidden>
          {t('accountMenu')}
        </span>
        <Group gap="sm" wrap="nowrap">
          {avatar}
          <Box miw={0} flex={1} id={nameId}>
            <Text fz="sm" fw={500} truncate="end" lh={1.35}>
              {name}
            </Text>
            {/* Spaces between the lines keep them separate words for anything that reads the text run together. */}{' '}
            <Text fz="micro" c="dimmed" truncate="end" lh={1.35}>
              {user.email}
            </Text>{' '}
            {usage ? <UsageLine summary={usage} /> : null}
          </Box>
          <IconDotsVertical size={16} stroke={1.6} className={classes.chevron} aria-hidden />
        </Group>
      </UnstyledButton>
    </Menu.Target>
  );

  const leave = async () => {
    await signOut();
    navigate('/auth', { replace: true });
  };

  // Escape is handled as it bubbles, so that a sub-menu can take it first and close only itself.
  const onDropdownKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    setOpened(false);
    targetRef.current?.focus();
  };

  return (
    <Menu
      opened={opened}
      onChange={setOpened}
      closeOnEscape={false}
      returnFocus
      width={260}
      position={collapsed ? 'right-end' : 'top-start'}
      offset={collapsed ? 14 : 8}
      shadow="lg"
      withinPortal
    >
      {target}
      <Menu.Dropdown p={6} onKeyDown={onDropdownKeyDown} aria-label={t('accountMenu')}>
        <Group gap="sm" wrap="nowrap" px="sm" pt={8} pb={10}>
          <UsageRing summary={null} collapsed={false}>
            {initialsMark}
          </UsageRing>
          <Box miw={0}>
            <Text fz="sm" fw={600} truncate="end">
              {name}
            </Text>
            <Text fz="xs" c="dimmed" truncate="end">
              {user.email}
            </Text>
          </Box>
        </Group>
        <Menu.Divider />
        {kit ? <kit.PreferencesMenu onClose={() => setOpened(false)} /> : null}
        <Menu.Divider />
        <Menu.Item
          className={classes.danger}
          leftSection={<IconLogout size={17} stroke={1.6} aria-hidden />}
          onClick={() => void leave()}
        >
          <Text fz="sm" inherit>
            {t('signOut')}
          </Text>
        </Menu.Item>
      </Menu.Dropdown>
    </Menu>
  );
}
