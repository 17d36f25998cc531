import { Group, Menu, Text, useMantineColorScheme } from '@mantine/core';
import {
  IconAlertTriangle,
  IconCheck,
  IconInfoCircle,
  IconKeyboard,
  IconLanguage,
  IconMoon,
  IconRobot,
  IconScreenShare,
  IconSun,
} from '@tabler/icons-react';
import { useTranslations } from 'use-intl';
import { useId } from 'react';
import {
  chooseWidgetShortcut,
  screenSharingLine,
  toggleAutoOpenWidget,
  toggleScreenCapture,
  useAutoOpenWidget,
  useScreenCapture,
  useWidgetShortcut,
} from '../settings';
import { TwoLineLabel } from '../components';
import { hostPlatform } from '../host';
import { languageInfo, LANGUAGES, useLanguage } from '../i18n';
import { UpdateMenuItem } from '../updates';
import classes from './preferences-menu.module.css';
import { MenuChoiceItem, SubMenu } from './sub-menu';

/** A switch that only shows state: the whole menu entry is what the user clicks. */
// Drawn, not an input: a control inside the menu entry would be a second, hidden stop for screen readers. The entry
// carries the checked state itself.
function StateSwitch({ checked }: { checked: boolean }) {
  return <span className={classes.switch} data-checked={checked || undefined} aria-hidden />;
}

const ICON = { size: 17, stroke: 1.6 } as const;

function ThemeItem() {
  const t = useTranslations('sidebar');
  const tu = useTranslations('user');
  const { colorScheme, setColorScheme } = useMantineColorScheme();
  // An undetermined scheme counts as light: the entry then offers dark.
  const dark = colorScheme === 'dark';
  return (
    <Menu.Item
      // A menu that opens by keyboard starts on its first entry.
      data-autofocus
      closeMenuOnClick={false}
      leftSection={dark ? <IconMoon {...ICON} aria-hidden /> : <IconSun {...ICON} aria-hidden />}
      onClick={() => setColorScheme(dark ? 'light' : 'dark')}
    >
      <TwoLineLabel label={dark ? t('dark') : t('light')} detail={tu('theme')} />
    </Menu.Item>
  );
}

function LanguageItem({ onChosen }: { onChosen: () => void }) {
  const t = useTranslations('user');
  const { language, setLanguage } = useLanguage();
  const current = languageInfo(language);
  return (
    // Languages go by their names: a flag stands for a country, and Spanish or Portuguese is not one country's.
    <SubMenu width={200} icon={<IconLanguage size={16} stroke={1.8} aria-hidden />} label={current.name} detail={t('language')}>
      <Menu.Label>{t('language')}</Menu.Label>
      {LANGUAGES.map((entry) => {
        const selected = entry.code === current.code;
        return (
          <MenuChoiceItem
            key={entry.code}
            kind="radio"
            checked={selected}
            lang={entry.code}
            leftSection={
              <Text component="span" fz={11} fw={600} ff="monospace" c="dimmed" tt="uppercase" w={18} aria-hidden>
                {entry.code}
              </Text>
            }
            rightSection={selected ? <IconCheck size={15} stroke={2} color="var(--mantine-color-anchor)" aria-hidden /> : null}
            onClick={() => {
              setLanguage(entry.code);
              onChosen();
            }}
          >
            <Text fz="sm" fw={selected ? 600 : 400}>
              {entry.name}
            </Text>
          </MenuChoiceItem>
        );
      })}
    </SubMenu>
  );
}

/**
 * One window's entry in the screen-sharing sub-menu. Where the system can hide windows, the switch is on when the
 * window is visible and the second line says in words which it is. Where it cannot, the entry is disabled and
 * shows that the choice is not available, so nothing toggles or saves a preference that would change nothing.
 */
function ScreenSharingWindowItem({ label, protect, supported, describedBy, onToggle }: {
  label: string;
  protect: boolean;
  supported: boolean;
  describedBy: string | undefined;
  onToggle: () => void;
}) {
  const t = useTranslations('user');
  if (!supported) {
    // Unavailable but still reachable by keyboard, as menus expect of a disabled entry, so the sub-menu can be
    // opened, read and left like any other; a click changes nothing.
    return (
      <Menu.Item
        aria-disabled
        aria-describedby={describedBy}
        closeMenuOnClick={false}
        c="dimmed"
        rightSection={
          <Text fz="micro" c="dimmed">
            {t('screenSharingNotAvailable')}
          </Text>
        }
      >
        <Text fz="sm">{label}</Text>
      </Menu.Item>
    );
  }
  return (
    <MenuChoiceItem
      kind="checkbox"
      checked={!protect}
      closeMenuOnClick={false}
      rightSection={<StateSwitch checked={!protect} />}
      onClick={onToggle}
    >
      <TwoLineLabel
        label={label}
        detail={protect ? t('screenSharingHiddenDetail') : t('screenSharingVisibleDetail')}
      />
    </MenuChoiceItem>
  );
}

function ScreenSharingItem() {
  const t = useTranslations('user');
  const protection = useScreenCapture();
  const supported = hostPlatform().captureProtectionSupported;
  const noteId = useId();
  // The note is read with each switch; a menu may hold only items, so it cannot be a landmark or note of its own.
  const described = supported ? undefined : noteId;
  return (
    <SubMenu
      width={270}
      icon={<IconScreenShare {...ICON} aria-hidden />}
      label={t('screenSharing')}
      detail={t(screenSharingLine(protection, supported))}
    >
      <Menu.Label>{t('screenSharing')}</Menu.Label>
      <ScreenSharingWindowItem
        label={t('screenSharingApp')}
        protect={protection.main}
        supported={supported}
        describedBy={described}
        onToggle={() => void toggleScreenCapture('main')}
      />
      <ScreenSharingWindowItem
        label={t('screenSharingWidget')}
        protect={protection.widget}
        supported={supported}
        describedBy={described}
        onToggle={() => void toggleScreenCapture('widget')}
      />
      {supported ? null : (
        <Group gap={6} wrap="nowrap" align="flex-start" px="sm" pt={6} pb={6} id={noteId}>
          <IconInfoCircle size={14} stroke={1.6} style={{ flex: 'none', marginTop: 1 }} color="var(--mantine-color-dimmed)" aria-hidden />
          <Text fz="micro" c="dimmed" lh={1.4}>
            {t('screenSharingUnsupportedNote')}
          </Text>
        </Group>
      )}
    </SubMenu>
  );
}

function AutoOpenWidgetItem() {
  const t = useTranslations('user');
  const enabled = useAutoOpenWidget();
  return (
    <MenuChoiceItem
      kind="checkbox"
      checked={enabled}
      closeMenuOnClick={false}
      leftSection={<IconRobot {...ICON} aria-hidden />}
      rightSection={<StateSwitch checked={enabled} />}
      onClick={() => void toggleAutoOpenWidget()}
    >
      <TwoLineLabel label={t('autoOpenWidget')} detail={enabled ? t('autoOpenWidgetOn') : t('autoOpenWidgetOff')} />
    </MenuChoiceItem>
  );
}

/** The shortcuts offered, in the host's portable form; "" is "None". */
const WIDGET_SHORTCUTS = ['Ctrl+Alt+Space', 'Ctrl+Shift+Space', 'Ctrl+Alt+O', ''] as const;

/**
 * The widget's global shortcut: the second line says what the desktop made of the choice (the keys while they work,
 * "None", another program's, or not available here), the sub-menu offers the choices and says the same in a note.
 */
function WidgetShortcutItem() {
  const t = useTranslations('user');
  const current = useWidgetShortcut();
  const noteId = useId();
  const chosen = current?.shortcut ?? null;
  const state = current?.state ?? null;
  const name = (shortcut: string) => (shortcut === '' ? t('widgetShortcutNone') : shortcut);
  const detail =
    state === 'taken'
      ? t('widgetShortcutTaken')
      : state === 'unsupported'
        ? t('widgetShortcutUnsupported')
        : state === 'invalid'
          ? t('widgetShortcutInvalid')
          : chosen === null
            ? null
            : name(chosen);
  const choices: string[] = [...WIDGET_SHORTCUTS];
  // A choice stored by hand, outside the offered ones, is still shown as the current one.
  if (chosen !== null && !choices.includes(chosen)) choices.unshift(chosen);
  const trouble = state === 'taken' || state === 'unsupported' || state === 'invalid';
  const note =
    state === 'taken' && chosen
      ? t('widgetShortcutTakenNote', { shortcut: chosen })
      : state === 'unsupported'
        ? t('widgetShortcutUnsupportedNote')
        : t('widgetShortcutNote');
  return (
    <SubMenu width={290} icon={<IconKeyboard {...ICON} aria-hidden />} label={t('widgetShortcut')} detail={detail}>
      <Menu.Label>{t('widgetShortcut')}</Menu.Label>
      {choices.map((shortcut) => {
        const selected = shortcut === chosen;
        return (
          <MenuChoiceItem
            key={shortcut || 'none'}
            kind="radio"
            checked={selected}
            closeMenuOnClick={false}
            aria-describedby={noteId}
            data-shortcut-choice={shortcut || 'none'}
            rightSection={selected ? <IconCheck size={15} stroke={2} color="var(--mantine-color-anchor)" aria-hidden /> : null}
            onClick={() => void chooseWidgetShortcut(shortcut)}
          >
            <Text fz="sm" fw={selected ? 600 : 400} ff={shortcut ? 'monospace' : undefined}>
              {name(shortcut)}
            </Text>
          </MenuChoiceItem>
        );
      })}
      <Group gap={6} wrap="nowrap" align="flex-start" px="sm" pt={6} pb={6} id={noteId} data-shortcut-note>
        {trouble ? (
          <IconAlertTriangle size={14} stroke={1.6} style={{ flex: 'none', marginTop: 1 }} color="var(--mantine-color-orange-text)" aria-hidden />
        ) : (
          <IconInfoCircle size={14} stroke={1.6} style={{ flex: 'none', marginTop: 1 }} color="var(--mantine-color-dimmed)" aria-hidden />
        )}
        <Text fz="micro" c={trouble ? undefined : 'dimmed'} lh={1.4}>
          {note}
        </Text>
      </Group>
    </SubMenu>
  );
}

/** The user's preferences inside the user menu; every entry but a language keeps the menu open. */
export function PreferencesMenu({ onClose }: { onClose: () => void }) {
  const t = useTranslations('user');
  return (
    <>
      <Menu.Label>{t('preferences')}</Menu.Label>
      <ThemeItem />
      <LanguageItem onChosen={onClose} />
      <ScreenSharingItem />
      <AutoOpenWidgetItem />
      <WidgetShortcutItem />
      <UpdateMenuItem />
    </>
  );
}
