// The real window application started with "--hidden" on the test display in a HOME of its own,
// signed in to a fresh fake API server, with the SDK client connected through `quorvel --mcp`.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { homeEnv } from './home_env.mjs';

const executable = process.env.QUORVEL_EXECUTABLE;
const fakeProgram = process.env.QUORVEL_FAKE_API;

// `apify` false leaves Apify's address unset; otherwise nothing answers there, so no call leaves
// the machine. `prepare(home)` lays out what the home holds before the application starts.
export async function startWindowApp({ prefix, clientName, apify = true, prepare = () => {} }) {
  const started = { executable };
  started.home = mkdtempSync(path.join(tmpdir(), prefix));
  started.data = path.join(started.home, '.local', 'share', 'net.veskand.quorvel');
  mkdirSync(started.data, { recursive: true, mode: 0o700 });
  started.fake = spawn(fakeProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  started.api = (await createInterface({ input: started.fake.stdout })[Symbol.asyncIterator]().next()).value;
  assert.match(started.api, /^http:\/\/127\.0\.0\.1:\d+$/);
  const config = apify ? { api: started.api, apify: 'http://127.0.0.1:9/v2' } : { api: started.api };
  writeFileSync(path.join(started.data, 'dev-config.json'), JSON.stringify(config));
  writeFileSync(path.join(started.data, 'session.json'), JSON.stringify({ token: 't0', org: 'o1' }), { mode: 0o600 });
  writeFileSync(path.join(started.data, 'cloud.json'), JSON.stringify({ stage: 'moved' }), { mode: 0o600 });
  started.env = { ...homeEnv(started.home), PATH: process.env.PATH ?? '/usr/bin:/bin', DISPLAY: process.env.DISPLAY };
  if (process.env.XAUTHORITY) started.env.XAUTHORITY = process.env.XAUTHORITY;
  prepare(started.home);
  started.app = spawn(executable, ['--hidden'], { env: started.env, stdio: 'ignore' });
  const socket = path.join(started.data, 'mcp.sock');
  for (let i = 0; i < 300 && !existsSync(socket); i++) await sleep(100);
  assert.ok(existsSync(socket), 'the application listens on its socket');
  started.client = new Client({ name: clientName, version: '1.0.0' });
  await started.client.connect(
    new StdioClientTransport({ command: executable, args: ['--mcp'], env: started.env, stderr: 'pipe' }));
  return started;
}

export async function stopWindowApp(started) {
  if (!started) return;
  await started.client?.close().catch(() => {});
  const { app, fake, home } = started;
  if (app && app.exitCode === null) {
    const ended = new Promise((resolve) => app.once('exit', resolve));
    app.kill('SIGTERM');
    await ended;
  }
  if (fake) {
    fake.stdin.end();
    if (fake.exitCode === null) await new Promise((resolve) => fake.once('exit', resolve));
  }
  if (home) rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
