import { afterEach, describe, expect, it } from 'vitest';
import { installFakeHost, uninstallFakeHost } from './fake-host';

afterEach(() => uninstallFakeHost());

// The fake host refuses per window from the host's own capability table, so a feature of one window that calls a
// command only the other may call fails its test as it would fail in the program.
describe('the fake host refuses per window like the host', () => {
  it.each([
    { label: 'widget', command: 'updater|check', answer: 'Command updater|check not allowed by ACL' },
    { label: 'widget', command: 'download_recording', answer: 'Command download_recording not allowed by ACL' },
    { label: 'main', command: 'window|close', answer: 'Command window|close not allowed by ACL' },
    { label: 'main', command: 'window|show', answer: 'Command window|show not allowed by ACL' },
    { label: 'widget', command: 'no_such_command', answer: 'Command no_such_command not found' },
  ] as const)('$label: $command → $answer', async ({ label, command, answer }) => {
    const host = installFakeHost({ label });
    host.handle(command, () => 'answered');
    if (command === 'no_such_command') host.forget(command);
    await expect(host.invoke(command, {})).rejects.toThrow(answer);
  });

  it.each([
    { label: 'main', command: 'updater|check' },
    { label: 'widget', command: 'window|close' },
    { label: 'widget', command: 'store|get' },
  ] as const)('$label may call $command', async ({ label, command }) => {
    const host = installFakeHost({ label });
    host.handle(command, () => 'answered');
    await expect(host.invoke(command, {})).resolves.toBe('answered');
  });
});
