// Launch at login turned off through the public TypeScript SDK client and the real `quorvel --mcp`
// bridge, against the real window application started with "--hidden" on the test display, in a HOME
// whose autostart folder is the member's link to another user's folder holding that user's own entry:
// nothing there is taken away, and the tool says the entry was not changed. Giving a folder to another
// user needs root.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chownSync, chmodSync, existsSync, lstatSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startWindowApp, stopWindowApp } from './window_app.mjs';
import { logEntries } from './log_file.mjs';

const skip = (!process.env.DISPLAY && 'the window application needs a display')
  || (process.getuid() !== 0 && 'giving a folder to another user needs root');
const other = 65534;
const theirText = '[Desktop Entry]\nType=Application\nName=Theirs\nExec=/usr/bin/true\n';

let started;
let there;
let link;

before(async () => {
  if (skip) return;
  started = await startWindowApp({
    prefix: 'quorvel-mcp-login-',
    clientName: 'claude-ai',
    prepare(home) {
      there = path.join(home, 'theirs', 'autostart');
      mkdirSync(there, { recursive: true });
      writeFileSync(path.join(there, 'net.veskand.quorvel.desktop'), theirText);
      // What a killed write of the member's left there, which a start sweeps where it may.
      for (const name of ['.quorvel-4194304-0.part', 'net.veskand.quorvel.desktop.partial'])
        writeFileSync(path.join(there, name), '[Desktop Entry]\n');
      for (const owned of [path.dirname(there), there, path.join(there, 'net.veskand.quorvel.desktop')]) {
        chownSync(owned, other, other);
        chmodSync(owned, 0o777);
      }
      link = path.join(home, '.config', 'autostart');
      mkdirSync(path.dirname(link), { recursive: true });
      symlinkSync(there, link);
    },
  });
});

after(async () => {
  await stopWindowApp(started);
});

test('turning launch at login off takes nothing away through a link to another user\'s folder', { skip }, async () => {
  const refusal = `${link} is a link to a folder that another user owns, so Quorvel writes nothing through it: `
    + 'remove the link, or make it a folder of your own';
  // The start looked at the entry (and swept beside it) before it logs that it refreshes nothing.
  const refreshed = () => logEntries(started.data).find((e) => e.event === 'login-item-not-refreshed');
  for (let i = 0; i < 1200 && !refreshed(); i++) await sleep(100);
  assert.equal(refreshed()?.message, refusal);

  const answer = await started.client.callTool({ name: 'set_launch_at_login', arguments: { enabled: false } });
  assert.equal(answer.isError, true, JSON.stringify(answer));
  assert.equal(answer.content[0].text,
    `could not change the login item: Couldn't turn off launch at login: ${refusal}`);
  assert.ok(lstatSync(link).isSymbolicLink());
  assert.equal(readFileSync(path.join(there, 'net.veskand.quorvel.desktop'), 'utf8'), theirText);
  for (const name of ['.quorvel-4194304-0.part', 'net.veskand.quorvel.desktop.partial'])
    assert.ok(existsSync(path.join(there, name)), `${name} taken away through the link`);
});
