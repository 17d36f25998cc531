import { Avatar, Box, Group, Text, TextInput, UnstyledButton } from '@mantine/core';
import { IconCheck, IconSearch, IconSelector } from '@tabler/icons-react';
import { useCallback, useId, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { useTranslations } from 'use-intl';
import { useAuthStore, type Workspace } from '../session';
import { filterByName, workspaceLetter } from './logic/identity';
import { useFrameMenus } from './frame-menus';
import { changeWorkspace } from './workspace-change';
import classes from './workspace-switcher.module.css';
import { DeferredTooltip } from '../components';

function WorkspaceAvatar({ name, size }: { name: string; size: number }) {
  return (
    <Avatar size={size} radius="md" color="primary" variant="filled" fw={600} aria-hidden>
      {/* Drawn by CSS: the letter repeats the name, and must not count as text of the button. */}
      <span className={classes.letter} data-letter={workspaceLetter(name)} />
    </Avatar>
  );
}

/** The selected workspace and a menu to search and switch; nothing when the user has no workspace. */
export function WorkspaceSwitcher({ collapsed }: { collapsed: boolean }) {
  const t = useTranslations('sidebar');
  const navigate = useNavigate();
  const workspaces = useAuthStore((s) => s.workspaces);
  const orgId = useAuthStore((s) => s.orgId);
  const [query, setQuery] = useState('');
  const [opened, setOpened] = useState(false);
  const captionId = useId();
  const nameId = useId();
  const purposeId = useId();
  // A menu may hold only items, and this one has a search field: the dropdown is a dialog holding the field and
  // the menu of workspaces. The toolkit writes the menu role itself, so the dialog role goes on once it exists.
  const asDialog = useCallback((node: HTMLDivElement | null) => {
    node?.setAttribute('role', 'dialog');
    node?.removeAttribute('aria-orientation');
  }, []);
  const targetRef = useRef<HTMLButtonElement | null>(null);
  const asDialogTrigger = useCallback((node: HTMLButtonElement | null) => {
    targetRef.current = node;
    node?.setAttribute('aria-haspopup', 'dialog');
  }, []);
  const { kit, Menu } = useFrameMenus('workspace', () => setOpened(true), targetRef);
  const matches = useMemo(() => filterByName(workspaces, query), [workspaces, query]);

  if (workspaces.length === 0) return null;
  const current: Workspace = workspaces.find((w) => w.organizationId === orgId) ?? workspaces[0];

  const choose = (workspace: Workspace) => {
    setOpened(false);
    if (workspace.organizationId === current.organizationId) return;
    void changeWorkspace(workspace.organizationId, navigate);
  };

  const target = collapsed ? (
    <DeferredTooltip label={current.name} position="right" withArrow disabled={opened}>
      <Menu.Target>
        <UnstyledButton ref={asDialogTrigger} className={classes.collapsedTarget} aria-label={`${current.name}, ${t('switchWorkspace')}`}>
          <WorkspaceAvatar name={current.name} size={36} />
        </UnstyledButton>
      </Menu.Target>
    </DeferredTooltip>
  ) : (
    <Menu.Target>
      {/* Named by what it shows, then what it does, so the name contains the text on screen. */}
      <UnstyledButton
        ref={asDialogTrigger}
        className={classes.target}
        aria-labelledby={`${captionId} ${nameId} ${purposeId}`}
        data-opened={opened || undefined}
      >
        <span id={purposeId} hidden>
          {t('switchWorkspace')}
        </span>
        <Group gap="sm" wrap="nowrap">
          <WorkspaceAvatar name={current.name} size={34} />
          <Box miw={0} flex={1}>
            <Text id={captionId} fz="micro" fw={600} c="dimmed" tt="uppercase" lts={0.6} lh={1.3}>
              {t('workspace')}
            </Text>
            {/* Spaces between the lines keep them separate words for anything that reads the text run together. */}{' '}
            <Text id={nameId} fz="sm" fw={500} truncate="end" lh={1.35}>
              {current.name}
            </Text>
          </Box>
          <IconSelector size={16} stroke={1.6} className={classes.chevron} aria-hidden />
        </Group>
      </UnstyledButton>
    </Menu.Target>
  );

  return (
    <Menu
      opened={opened}
      onChange={(next) => {
        setOpened(next);
        if (!next) setQuery('');
      }}
      width={260}
      position={collapsed ? 'right-start' : 'bottom-start'}
      offset={collapsed ? 12 : 6}
      shadow="lg"
      withinPortal
      returnFocus
    >
      {target}
      <Menu.Dropdown p={6} ref={asDialog} aria-label={t('switchWorkspace')}>
        <TextInput
          data-autofocus
          size="sm"
          value={query}
          onChange={(event) => setQuery(event.currentTarget.value)}
          placeholder={t('workspaceSearch')}
          aria-label={t('workspaceSearch')}
          leftSection={<IconSearch size={15} stroke={1.6} aria-hidden />}
          mb={6}
          onKeyDown={(event) => {
            // Typing belongs to the field; the menu must not treat letters or Space as item navigation.
            if (event.key !== 'Escape' && event.key !== 'ArrowDown' && event.key !== 'Tab') event.stopPropagation();
          }}
        />
        {kit ? (
        <kit.ScrollArea.Autosize mah={280} type="auto" scrollbarSize={4}>
          <div role="menu" aria-label={t('workspace')}>
          {matches.length === 0 ? (
            <Text fz="sm" c="dimmed" ta="center" py="sm">
              {t('noWorkspaceMatch')}
            </Text>
          ) : (
            matches.map((workspace) => {
              const selected = workspace.organizationId === current.organizationId;
              return (
                <kit.MenuChoiceItem
                  key={workspace.organizationId}
                  kind="radio"
                  checked={selected}
                  onClick={() => choose(workspace)}
                  leftSection={<WorkspaceAvatar name={workspace.name} size={28} />}
                  rightSection={selected ? <IconCheck size={16} stroke={2} color="var(--mantine-color-anchor)" aria-hidden /> : null}
                >
                  <Text fz="sm" fw={selected ? 600 : 400} truncate="end">
                    {workspace.name}
                  </Text>
                </kit.MenuChoiceItem>
              );
            })
          )}
          </div>
        </kit.ScrollArea.Autosize>
        ) : null}
      </Menu.Dropdown>
    </Menu>
  );
}
