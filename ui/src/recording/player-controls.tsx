import { ActionIcon, Group, Kbd, Modal, SegmentedControl, Table, Text } from '@mantine/core';
import { useLocalStorage } from '@mantine/hooks';
import { IconKeyboard } from '@tabler/icons-react';
import { useCallback, useEffect, useState } from 'react';
import { useFormatter, useTranslations } from 'use-intl';
import { DeferredTooltip } from '../components';
import { playbackRate, PLAYBACK_RATES } from './logic/player-keys';
import type { Player } from './player';
import { usePlayerKeys } from './use-player-keys';

/** Browser-local: the speed the reviews play at, kept across calls and restarts. */
export const PLAYBACK_RATE_KEY = 'halvern.review.playback-rate';

/**
 * Under the player: the speed choice (remembered) and the list of the player's keys, which "?" opens too. The keys
 * themselves work on the whole view while a recording is attached.
 */
export function PlayerControls({ player }: { player: Player }) {
  const t = useTranslations('liveSession.postCall.recording');
  const format = useFormatter();
  const [stored, setStored] = useLocalStorage<string>({ key: PLAYBACK_RATE_KEY, defaultValue: '1' });
  const rate = playbackRate(stored);
  const [keysOpen, setKeysOpen] = useState(false);
  const showKeys = useCallback(() => setKeysOpen(true), []);

  useEffect(() => player.setRate(rate), [player, rate]);
  usePlayerKeys(player, showKeys);

  const rows: [string, string][] = [
    [t('keySpace'), t('keyPlayPause')],
    ['←', t('keyBack')],
    ['→', t('keyForward')],
    ['Shift + ←', t('keyBackLong')],
    ['Shift + →', t('keyForwardLong')],
    ['?', t('keyShowKeys')],
  ];

  return (
    <Group gap="xs" mt={6} wrap="nowrap" justify="space-between">
      <SegmentedControl
        size="xs"
        color="primary"
        aria-label={t('speed')}
        value={String(rate)}
        onChange={setStored}
        data={PLAYBACK_RATES.map((r) => ({ value: String(r), label: `${format.number(r)}×` }))}
      />
      <DeferredTooltip label={t('keys')}>
        <ActionIcon variant="default" size="md" aria-label={t('keys')} aria-keyshortcuts="Shift+?" onClick={showKeys}>
          <IconKeyboard size={16} />
        </ActionIcon>
      </DeferredTooltip>
      <Modal opened={keysOpen} onClose={() => setKeysOpen(false)} title={t('keys')} size="sm" closeButtonProps={{ 'aria-label': t('closeKeys') }}>
        <Table withRowBorders={false} verticalSpacing={6} data-player-keys>
          <Table.Tbody>
            {rows.map(([keys, what]) => (
              <Table.Tr key={what}>
                <Table.Td w="40%">
                  <Kbd>{keys}</Kbd>
                </Table.Td>
                <Table.Td>{what}</Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
        <Text fz="xs" c="dimmed" mt="sm">
          {t('keysNote')}
        </Text>
      </Modal>
    </Group>
  );
}
