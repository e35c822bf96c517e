// The environment of a program started in a HOME of its own: HOME and the XDG folders below it, each
// where it is when no variable names it, the runtime folder made (0700). The libraries the window loads
// otherwise take the account's home from the password database (Mesa's shader cache) or the caller's
// runtime folder (dconf); where Quorvel keeps its own files no XDG variable changes.
import { mkdirSync } from 'node:fs';
import path from 'node:path';

export function homeEnv(home) {
  const runtime = path.join(home, '.runtime');
  mkdirSync(runtime, { recursive: true, mode: 0o700 });
  return {
    HOME: home,
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_STATE_HOME: path.join(home, '.local', 'state'),
    XDG_RUNTIME_DIR: runtime,
  };
}
