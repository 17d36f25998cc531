import { Avatar, Box, Text } from '@mantine/core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, type ReactNode } from 'react';
import { useTranslations } from 'use-intl';
import { activeSessionOptions, usageOptions } from '../api';
import { useAuthStore } from '../session';
import { usageSummary, type UsageSummary } from './logic/usage';

/** How often the allowance is read again while the window is shown. */
export const USAGE_REFRESH_MS = 5 * 60 * 1000;

/** The live-minutes allowance of the selected workspace, or null while unknown, failed or without an allowance. */
export function useUsageSummary(): UsageSummary | null {
  const orgId = useAuthStore((s) => s.orgId);
  const ready = useAuthStore((s) => s.bootstrapped && s.accessToken !== null);
  const client = useQueryClient();
  // Minutes go down all day: read again every 5 minutes while the window is shown (not while it sits in the tray).
  const query = useQuery({
    ...usageOptions(orgId),
    enabled: orgId !== null && ready,
    refetchInterval: USAGE_REFRESH_MS,
    refetchIntervalInBackground: false,
  });
  // ...and as soon as a call ends, which is when they go down. The frame polls the active session; this only
  // watches its answers.
  const active = useQuery({ ...activeSessionOptions(orgId), enabled: false });
  const liveId = active.data?.active?.calendarEventId ?? null;
  const lastLive = useRef<string | null>(null);
  useEffect(() => {
    const ended = lastLive.current !== null && liveId !== lastLive.current;
    lastLive.current = liveId;
    if (ended) void client.invalidateQueries({ queryKey: usageOptions(orgId).queryKey });
  }, [liveId, orgId, client]);
  return query.status === 'success' ? usageSummary(query.data) : null;
}

const SIZES = {
  expanded: { ring: 48, avatar: 36 },
  collapsed: { ring: 40, avatar: 29 },
  plain: 38,
};

/** The user's avatar, inside the live-minutes ring when the workspace has an allowance. */
export function UsageRing({
  summary,
  collapsed,
  children,
}: {
  summary: UsageSummary | null;
  collapsed: boolean;
  /** The avatar's content (initials). */
  children: ReactNode;
}) {
  if (!summary) {
    return (
      <Avatar size={SIZES.plain} radius="xl" color="primary" variant="light" fw={600}>
        {children}
      </Avatar>
    );
  }
  const size = collapsed ? SIZES.collapsed : SIZES.expanded;
  const thickness = 3;
  const radius = (size.ring - thickness) / 2;
  const circumference = 2 * Math.PI * radius;
  const filled = (Math.min(100, Math.max(0, summary.percent)) / 100) * circumference;
  // Drawn by hand rather than with the toolkit's ring, whose per-section tooltips bring the floating-layer library
  // into every window's start for one arc.
  return (
    <Box pos="relative" w={size.ring} h={size.ring} style={{ flex: 'none' }}>
      <svg width={size.ring} height={size.ring} style={{ transform: 'rotate(-90deg)', display: 'block' }} aria-hidden>
        <circle cx={size.ring / 2} cy={size.ring / 2} r={radius} fill="none" strokeWidth={thickness} stroke="var(--mantine-color-default-border)" />
        {filled > 0 ? (
          <circle
            cx={size.ring / 2}
            cy={size.ring / 2}
            r={radius}
            fill="none"
            strokeWidth={thickness}
            strokeLinecap="round"
            stroke={`var(--mantine-color-${summary.tone}-filled)`}
            strokeDasharray={`${filled} ${circumference - filled}`}
          />
        ) : null}
      </svg>
      <Box pos="absolute" inset={0} style={{ display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
        <Avatar size={size.avatar} radius="xl" color="primary" variant="light" fw={600}>
          {children}
        </Avatar>
      </Box>
    </Box>
  );
}

/** "{remaining} min left" or "{remaining} of {allocated} min left", in the ring's colour when minutes run low. */
export function UsageLine({ summary }: { summary: UsageSummary }) {
  const t = useTranslations('credits');
  const text =
    summary.line === 'minutesLeft'
      ? t('minutesLeft', { remaining: summary.remaining })
      : t('minutesUsage', { remaining: summary.remaining, allocated: summary.allocated });
  return (
    <Text
      fz="micro"
      lh={1.35}
      truncate="end"
      c={summary.low ? summary.tone : 'dimmed'}
      fw={summary.low ? 500 : undefined}
    >
      {text}
    </Text>
  );
}
