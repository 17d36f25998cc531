import { Group, Menu, Switch, Text, useMantineColorScheme } from '@mantine/core';
import { IconCheck, IconChevronRight, IconInfoCircle, IconMoon, IconRobot, IconScreenShare, IconSun } from '@tabler/icons-react';
import { forwardRef, type ReactNode } from 'react';
import { useTranslations } from 'use-intl';
import { toggleAutoOpenWidget, useAutoOpenWidget } from '../components/auto-open-widget-store';
import { FlagIcon } from '../components/flag-icon';
import { TwoLineLabel } from '../components/two-line-label';
import { hostPlatform } from '../host/environment';
import { useLanguage } from '../i18n/i18n-provider';
import { LANGUAGES, languageInfo } from '../i18n/languages';
import { screenSharingLine } from './logic/screen-capture';
import { toggleScreenCapture, useScreenCapture } from './screen-capture-store';
import { UpdateMenuItemSlot } from './slots';
import { SubMenu } from './sub-menu';

/** A switch that only shows state: the whole menu entry is what the user clicks. */
function StateSwitch({ checked }: { checked: boolean }) {
  return (
    <Switch
      size="xs"
      checked={checked}
      readOnly
      tabIndex={-1}
      aria-hidden
      style={{ pointerEvents: 'none' }}
      onChange={() => {}}
    />
  );
}

const ICON = { size: 17, stroke: 1.6 } as const;

function ThemeItem() {
  const t = useTranslations('sidebar');
  const { colorScheme, setColorScheme } = useMantineColorScheme();
  // An undetermined scheme counts as light: the entry then offers dark.
  const dark = colorScheme === 'dark';
  return (
    <Menu.Item
      closeMenuOnClick={false}
      leftSection={dark ? <IconMoon {...ICON} /> : <IconSun {...ICON} />}
      onClick={() => setColorScheme(dark ? 'light' : 'dark')}
    >
      <Text fz="sm">{dark ? t('dark') : t('light')}</Text>
    </Menu.Item>
  );
}

interface SubMenuTriggerProps {
  icon: ReactNode;
  label: ReactNode;
  detail?: ReactNode;
}

/** The entry that opens a sub-menu; the sub-menu hands it its ref and handlers. */
const SubMenuTrigger = forwardRef<HTMLButtonElement, SubMenuTriggerProps>(function SubMenuTrigger(
  { icon, label, detail, ...handlers },
  ref,
) {
  return (
    <Menu.Item
      ref={ref}
      {...handlers}
      closeMenuOnClick={false}
      leftSection={icon}
      rightSection={<IconChevronRight size={14} stroke={1.8} color="var(--mantine-color-dimmed)" />}
    >
      <TwoLineLabel label={label} detail={detail} />
    </Menu.Item>
  );
});

function LanguageItem({ onChosen }: { onChosen: () => void }) {
  const t = useTranslations('user');
  const { language, setLanguage } = useLanguage();
  const current = languageInfo(language);
  return (
    <SubMenu
      width={200}
      trigger={<SubMenuTrigger icon={<FlagIcon code={current.code} />} label={current.name} detail={t('language')} />}
    >
      <Menu.Label>{t('language')}</Menu.Label>
      {LANGUAGES.map((entry) => {
        const selected = entry.code === current.code;
        return (
          <Menu.Item
            key={entry.code}
            lang={entry.code}
            leftSection={<FlagIcon code={entry.code} />}
            rightSection={selected ? <IconCheck size={15} stroke={2} color="var(--mantine-color-primary-6)" /> : null}
            aria-current={selected ? 'true' : undefined}
            onClick={() => {
              setLanguage(entry.code);
              onChosen();
            }}
          >
            <Text fz="sm" fw={selected ? 600 : 400}>
              {entry.name}
            </Text>
          </Menu.Item>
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
function ScreenSharingWindowItem({ label, protect, supported, onToggle }: {
  label: string;
  protect: boolean;
  supported: boolean;
  onToggle: () => void;
}) {
  const t = useTranslations('user');
  if (!supported) {
    return (
      <Menu.Item
        disabled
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
    <Menu.Item
      closeMenuOnClick={false}
      rightSection={<StateSwitch checked={!protect} />}
      onClick={onToggle}
    >
      <TwoLineLabel
        label={label}
        detail={protect ? t('screenSharingHiddenDetail') : t('screenSharingVisibleDetail')}
      />
    </Menu.Item>
  );
}

function ScreenSharingItem() {
  const t = useTranslations('user');
  const protection = useScreenCapture();
  const supported = hostPlatform().captureProtectionSupported;
  return (
    <SubMenu
      width={270}
      trigger={
        <SubMenuTrigger
          icon={<IconScreenShare {...ICON} />}
          label={t('screenSharing')}
          detail={t(screenSharingLine(protection, supported))}
        />
      }
    >
      <Menu.Label>{t('screenSharing')}</Menu.Label>
      <ScreenSharingWindowItem
        label={t('screenSharingApp')}
        protect={protection.main}
        supported={supported}
        onToggle={() => void toggleScreenCapture('main')}
      />
      <ScreenSharingWindowItem
        label={t('screenSharingWidget')}
        protect={protection.widget}
        supported={supported}
        onToggle={() => void toggleScreenCapture('widget')}
      />
      {supported ? null : (
        <Group gap={6} wrap="nowrap" align="flex-start" px="sm" pt={6} pb={6} role="note">
          <IconInfoCircle size={14} stroke={1.6} style={{ flex: 'none', marginTop: 1 }} color="var(--mantine-color-dimmed)" />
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
    <Menu.Item
      closeMenuOnClick={false}
      leftSection={<IconRobot {...ICON} />}
      rightSection={<StateSwitch checked={enabled} />}
      onClick={() => void toggleAutoOpenWidget()}
    >
      <TwoLineLabel label={t('autoOpenWidget')} detail={enabled ? t('autoOpenWidgetOn') : t('autoOpenWidgetOff')} />
    </Menu.Item>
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
      <UpdateMenuItemSlot />
    </>
  );
}
