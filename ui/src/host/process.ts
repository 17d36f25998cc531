import { invoke } from './bridge';

export function relaunch(): Promise<null> {
  return invoke('process|restart');
}

export function exitProcess(code: number): Promise<null> {
  return invoke('process|exit', { code });
}
