import { Anchor, Button, Stack, Text } from '@mantine/core';
import { IconDownload } from '@tabler/icons-react';
import { useRef, useState } from 'react';
import { useTranslations } from 'use-intl';
import { fetchRecordingDownloadUrl } from '../api';
import { useHasAccessToken } from '../session';
import { invoke } from '../host';
import type { SavedDownload } from '../host';
import { errorText } from '../host';
import { revealItemInDir } from '../host';
import { useHostEvent } from '../host';
import { downloadFileName } from './logic/file-name';

type DownloadState =
  | { kind: 'idle' }
  | { kind: 'running'; downloadId: string; percent: number | null }
  | { kind: 'failed' }
  | { kind: 'saved'; saved: SavedDownload };

/**
 * "Download recording": reads a download address, then has the host save the file into the Downloads folder
 * (with progress for a large file). A failure turns the button red until the next press.
 */
export function DownloadRecordingButton({
  calendarEventId,
  organizationId,
  meetingTitle,
}: {
  calendarEventId: string;
  organizationId: string | null;
  meetingTitle: string | null;
}) {
  const t = useTranslations('liveSession.postCall.rail');
  const signedIn = useHasAccessToken();
  const [state, setState] = useState<DownloadState>({ kind: 'idle' });
  const counter = useRef(0);

  useHostEvent(
    'download:progress',
    (progress) => {
      setState((current) =>
        current.kind === 'running' && current.downloadId === progress.downloadId
          ? {
              ...current,
              percent: progress.total ? Math.min(100, Math.floor((progress.received / progress.total) * 100)) : null,
            }
          : current,
      );
    },
    state.kind === 'running',
  );

  const start = async () => {
    counter.current += 1;
    const downloadId = `${calendarEventId}-${counter.current}`;
    setState({ kind: 'running', downloadId, percent: null });
    try {
      if (!signedIn || !organizationId) throw new Error('Not signed in');
      const { url } = await fetchRecordingDownloadUrl(calendarEventId, organizationId);
      const saved = await invoke('download_recording', {
        url,
        fileName: downloadFileName(meetingTitle, calendarEventId),
        downloadId,
      });
      setState({ kind: 'saved', saved });
    } catch (error) {
      console.warn('[recording] download failed:', errorText(error));
      setState({ kind: 'failed' });
    }
  };

  const running = state.kind === 'running';
  const failed = state.kind === 'failed';
  return (
    <Stack gap={4}>
      <Button
        size="xs"
        variant={failed ? 'light' : 'default'}
        color={failed ? 'red' : undefined}
        leftSection={<IconDownload size={14} />}
        loading={running && state.percent === null}
        disabled={running && state.percent !== null}
        onClick={() => void start()}
        data-download-state={state.kind}
      >
        {failed
          ? t('downloadFailed')
          : running && state.percent !== null
            ? t('downloading', { percent: state.percent })
            : t('downloadRecording')}
      </Button>
      {state.kind === 'saved' ? (
        <Text fz="xs" c="dimmed" role="status">
          {t('saved', { name: state.saved.fileName })}{' '}
          <Anchor component="button" type="button" fz="xs" onClick={() => void revealItemInDir(state.saved.path)}>
            {t('showInFolder')}
          </Anchor>
        </Text>
      ) : null}
    </Stack>
  );
}
