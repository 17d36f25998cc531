import { Box, Menu, Stack, Switch, Text, useMantineColorScheme } from '@mantine/core';
import { IconCheck, IconInfoCircle, IconMoon, IconRobot, IconScreenShare, IconSun } from '@tabler/icons-react';
import type { ReactNode } from 'react';
import { useTranslations } from 'use-intl';
import { toggleAutoOpenWidget, useAutoOpenWidget } from '../components/auto-open-widget-store';
import { FlagIcon } from '../components/flag-icon';
import { hostPlatform } from '../host/environment';
import { useLanguage } from '../i18n/i18n-provider';
import { LANGUAGES, languageInfo } from '../i18n/languages';
import { screenSharingLine } from './logic/screen-capture';
import { toggleScreenCapture, useScreenCapture } from './screen-capture-store';
import { UpdateMenuItemSlot } from './slots';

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

function LanguageItem() {
  const t = useTranslations('user');
  const { language, setLanguage } = useLanguage();
  const current = languageInfo(language);
  return (
    <Menu.Sub position="right-start" offset={6}>
      <Menu.Sub.Target>
        <Menu.Sub.Item leftSection={<FlagIcon code={current.code} />} aria-label={`${t('language')}: ${current.name}`}>
          <TwoLineLabel label={current.name} detail={t('language')} />
        </Menu.Sub.Item>
      </Menu.Sub.Target>
      <Menu.Sub.Dropdown miw={190}>
        <Menu.Label>{t('language')}</Menu.Label>
        {LANGUAGES.map((entry) => (
          <Menu.Item
            key={entry.code}
            lang={entry.code}
            leftSection={<FlagIcon code={entry.code} />}
            rightSection={
              entry.code === current.code ? <IconCheck size={15} stroke={2} color="var(--mantine-color-primary-6)" /> : null
            }
            aria-current={entry.code === current.code ? 'true' : undefined}
            onClick={() => setLanguage(entry.code)}
          >
            <Text fz="sm" fw={entry.code === current.code ? 600 : 400}>
              {entry.name}
            </Text>
          </Menu.Item>
        ))}
      </Menu.Sub.Dropdown>
    </Menu.Sub>
  );
}

function ScreenSharingItem() {
  const t = useTranslations('user');
  const protection = useScreenCapture();
  const supported = hostPlatform().captureProtectionSupported;
  return (
    <Menu.Sub position="right-start" offset={6}>
      <Menu.Sub.Target>
        <Menu.Sub.Item leftSection={<IconScreenShare {...ICON} />}>
          <TwoLineLabel label={t('screenSharing')} detail={t(screenSharingLine(protection, supported))} />
        </Menu.Sub.Item>
      </Menu.Sub.Target>
      <Menu.Sub.Dropdown w={250}>
        <Menu.Label>{t('screenSharing')}</Menu.Label>
        <Menu.Item
          closeMenuOnClick={false}
          rightSection={<StateSwitch checked={!protection.main} />}
          onClick={() => void toggleScreenCapture('main')}
        >
          <Text fz="sm">{t('screenSharingApp')}</Text>
        </Menu.Item>
        <Menu.Item
          closeMenuOnClick={false}
          rightSection={<StateSwitch checked={!protection.widget} />}
          onClick={() => void toggleScreenCapture('widget')}
        >
          <Text fz="sm">{t('screenSharingWidget')}</Text>
        </Menu.Item>
        {supported ? null : (
          <Stack gap={0} px="sm" pt={6} pb={8}>
            <Text fz="micro" c="dimmed" lh={1.4} role="note">
              <IconInfoCircle size={13} stroke={1.6} style={{ verticalAlign: '-2px', marginInlineEnd: 4 }} />
              {t('screenSharingUnsupportedNote')}
            </Text>
          </Stack>
        )}
      </Menu.Sub.Dropdown>
    </Menu.Sub>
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
export function PreferencesMenu() {
  const t = useTranslations('user');
  return (
    <>
      <Menu.Label>{t('preferences')}</Menu.Label>
      <ThemeItem />
      <LanguageItem />
      <ScreenSharingItem />
      <AutoOpenWidgetItem />
      <UpdateMenuItemSlot />
    </>
  );
}
