import { Box, Button, Paper, Text } from '@mantine/core';
import { memo, useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslations } from 'use-intl';
import type { Recording } from '../api';
import type { Player } from './player';
import { PlayerControls } from './player-controls';
import classes from './recording.module.css';

export interface RecordingCardProps {
  recording: Recording;
  /** The time-limited address the media element plays; absent until it has been read. */
  streamUrl: string | null;
  player: Player;
  /** Asks for a fresh address: the current one stopped working (it expired, or the first load failed). */
  onAddressFailed: () => void;
  /** The address could not be read; the card says so and offers to read it again. */
  addressFailed?: boolean;
  /** Buttons under the player (the rail's width and download buttons). */
  children?: ReactNode;
}

type Message = 'failed' | 'expired' | 'disabled' | 'unavailable' | 'processing' | 'unplayable' | 'addressFailed';

function messageFor(verdict: Recording['verdict']): Message {
  switch (verdict) {
    case 'failed':
    case 'expired':
    case 'disabled':
      return verdict;
    case 'none':
      return 'unavailable';
    default:
      return 'processing';
  }
}

/**
 * A media element that survives its address expiring: when it fails it asks for a fresh address once and picks
 * up where it was; when even a fresh address fails before anything loaded, the engine cannot play the format.
 */
function Media({
  kind,
  url,
  player,
  onAddressFailed,
  onUnplayable,
}: {
  kind: 'audio' | 'video';
  url: string;
  player: Player;
  onAddressFailed: () => void;
  onUnplayable: () => void;
}) {
  const retried = useRef(false);
  const resume = useRef<{ atMs: number; playing: boolean } | null>(null);

  const ref = useCallback((element: HTMLMediaElement | null) => player.attach(element), [player]);
  useEffect(() => () => player.attach(null), [player]);

  const onError = () => {
    if (retried.current) {
      onUnplayable();
      return;
    }
    retried.current = true;
    const { currentMs, playing } = player.getState();
    resume.current = { atMs: currentMs, playing };
    onAddressFailed();
  };
  const onLoadedMetadata = (event: React.SyntheticEvent<HTMLMediaElement>) => {
    retried.current = false;
    const back = resume.current;
    resume.current = null;
    if (back && back.atMs > 0) {
      event.currentTarget.currentTime = back.atMs / 1000;
      if (back.playing) event.currentTarget.play()?.catch(() => undefined);
    }
  };

  const common = {
    ref,
    src: url,
    controls: true,
    preload: 'metadata' as const,
    onError,
    onLoadedMetadata,
  };
  if (kind === 'audio') return <audio {...common} className={classes.audio} data-recording-media />;
  return (
    <Box className={`${classes.frame} ${classes.video}`}>
      <video {...common} playsInline data-recording-media />
    </Box>
  );
}

/**
 * The call's recording: a player while there is something to play, else the reason there is not. Memoised: the view
 * around it redraws as the recording attaches, which changes nothing here.
 */
export const RecordingCard = memo(function RecordingCard({
  recording,
  streamUrl,
  player,
  onAddressFailed,
  addressFailed = false,
  children,
}: RecordingCardProps) {
  const t = useTranslations('liveSession.postCall.recording');
  const [unplayableUrl, setUnplayableUrl] = useState<string | null>(null);
  const playable = recording.verdict === 'playable' && streamUrl !== null && unplayableUrl !== streamUrl;
  const message: Message | null = playable
    ? null
    : recording.verdict === 'playable' && streamUrl !== null
      ? 'unplayable'
      : recording.verdict === 'playable' && addressFailed
        ? 'addressFailed'
        : messageFor(recording.verdict);

  return (
    <Paper withBorder radius="md" p="sm" component="section" aria-label={t('title')}>
      <Text fz="xs" fw={600} tt="uppercase" c="dimmed" mb={6} style={{ letterSpacing: 0.6 }}>
        {t('title')}
      </Text>
      {playable && streamUrl ? (
        <>
          <Media
            key={recording.mediaKind === 'audio' ? 'audio' : 'video'}
            kind={recording.mediaKind === 'audio' ? 'audio' : 'video'}
            url={streamUrl}
            player={player}
            onAddressFailed={onAddressFailed}
            onUnplayable={() => setUnplayableUrl(streamUrl)}
          />
          <PlayerControls player={player} />
        </>
      ) : (
        <Box className={`${classes.frame} ${classes.message}`} data-recording-message={message}>
          <Text fz="sm" c="dimmed">
            {t(message ?? 'processing')}
          </Text>
          {message === 'addressFailed' ? (
            <Button size="compact-sm" variant="default" mt={6} onClick={onAddressFailed}>
              {t('retry')}
            </Button>
          ) : null}
        </Box>
      )}
      {children}
    </Paper>
  );
});
