// The SDK client against the real window application, started with "--hidden" on the test display
// in a HOME of its own, reached through the real `quorvel --mcp` bridge.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { AjvJsonSchemaValidator } from '@modelcontextprotocol/sdk/validation/ajv';
import { homeEnv } from './home_env.mjs';

const executable = process.env.QUORVEL_EXECUTABLE;
const skip = !process.env.DISPLAY && 'the window application needs a display';

// A HOME with the application running in it; signed in when a session is saved there first.
async function startApp({ signedIn, stage = 'moved' }) {
  const home = mkdtempSync(path.join(tmpdir(), 'quorvel-app-'));
  const data = path.join(home, '.local', 'share', 'net.veskand.quorvel');
  mkdirSync(data, { recursive: true, mode: 0o700 });
  // Nothing answers there, so no call leaves the machine.
  writeFileSync(path.join(data, 'dev-config.json'), JSON.stringify({ api: 'http://127.0.0.1:9' }));
  if (signedIn) {
    writeFileSync(path.join(data, 'session.json'), JSON.stringify({ token: 't0', org: 'o1' }), { mode: 0o600 });
    // A marker keeps the saved session; with "moved" no move holds the tools back.
    writeFileSync(path.join(data, 'cloud.json'), JSON.stringify({ stage }), { mode: 0o600 });
  }
  const env = { ...homeEnv(home), PATH: process.env.PATH ?? '/usr/bin:/bin', DISPLAY: process.env.DISPLAY };
  if (process.env.XAUTHORITY) env.XAUTHORITY = process.env.XAUTHORITY;
  const app = spawn(executable, ['--hidden'], { env, stdio: 'ignore' });
  const socket = path.join(data, 'mcp.sock');
  for (let i = 0; i < 300 && !existsSync(socket); i++) await sleep(100);
  assert.ok(existsSync(socket), 'the application listens on its socket');
  return { home, env, app, clients: [] };
}

async function stopApp(run) {
  if (!run) return;
  for (const client of run.clients) await client.close().catch(() => {});
  if (run.app.exitCode === null) {
    const ended = new Promise((resolve) => run.app.once('exit', resolve));
    run.app.kill('SIGTERM');
    await ended;
  }
  // The web view's helper processes may still be writing their files for a moment after it ends.
  rmSync(run.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

async function connect(run, name) {
  const client = new Client({ name, version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: executable, args: ['--mcp'], env: run.env, stderr: 'pipe' }));
  run.clients.push(client);
  return client;
}

let signedIn;
let signedOut;
let notMoved;

before(async () => {
  if (skip) return;
  signedIn = await startApp({ signedIn: true });
  signedOut = await startApp({ signedIn: false });
  notMoved = await startApp({ signedIn: true, stage: 'needed' });
});

after(async () => {
  // Every application is stopped even when another could not be; one left running keeps the run open.
  const stopped = await Promise.allSettled([signedIn, signedOut, notMoved].map(stopApp));
  for (const s of stopped) if (s.status === 'rejected') throw s.reason;
});

test('the running application introduces itself and lists both routers', { skip }, async () => {
  const validator = new AjvJsonSchemaValidator();
  for (const name of ['claude-ai', 'quorvel-extension']) {
    const client = await connect(signedIn, name);
    assert.deepEqual(client.getServerVersion(), { name: 'quorvel', version: '2.17.0' });
    assert.deepEqual(client.getServerCapabilities(), { tools: {} });
    assert.ok(client.getInstructions().startsWith('Quorvel monitors LinkedIn leads.'));
    const { tools } = await client.listTools();
    const names = tools.map((t) => t.name);
    assert.deepEqual(names, [...names].sort());
    assert.ok(names.includes('read_page'));
    for (const tool of tools) {
      // The tools that answer pictures list no output schema.
      if (['view_activity_media', 'view_asset'].includes(tool.name)) {
        assert.equal(tool.outputSchema, undefined);
        continue;
      }
      assert.equal(tool.outputSchema.type, 'object');
      assert.doesNotThrow(() => validator.getValidator(tool.outputSchema), tool.name);
    }
  }
});

test('the running application answers argument errors, failures and unknown tools', { skip }, async () => {
  const client = await connect(signedIn, 'claude-ai');
  await client.listTools();
  const missing = await client.callTool({ name: 'read_page_html', arguments: { pageId: 'p' } });
  assert.equal(missing.isError, true);
  assert.equal(missing.content[0].text, 'failed to deserialize parameters: missing field `from`');
  const gone = await client.callTool({ name: 'read_page', arguments: { pageId: 'p', fields: ['url'] } });
  assert.equal(gone.isError, true);
  assert.match(gone.content[0].text, /^no page with id p: only the pages of the latest messages are kept/);
  await assert.rejects(client.callTool({ name: 'send_nothing', arguments: {} }), (e) => e.code === -32602);
});

test('the running application refuses calls while nobody is signed in', { skip }, async () => {
  const client = await connect(signedOut, 'claude-ai');
  const refused = await client.callTool({ name: 'read_page', arguments: { pageId: 'p' } });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text,
    'No one is signed in to Quorvel on this computer. Open the Quorvel window and sign in first.');
});

test('the running application refuses calls until the local data has moved to the cloud', { skip }, async () => {
  const client = await connect(notMoved, 'claude-ai');
  const refused = await client.callTool({ name: 'read_page', arguments: { pageId: 'p' } });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text,
    "Quorvel is moving this computer's data to the cloud. Open the Quorvel window and let the backup finish first.");
  const data = path.join(notMoved.home, '.local', 'share', 'net.veskand.quorvel');
  // The window's page starts the move as soon as it sees it is needed, so the marker may already say
  // "moving"; what matters is that the data has not moved.
  const marker = JSON.parse(readFileSync(path.join(data, 'cloud.json'), 'utf8'));
  assert.ok(['needed', 'moving'].includes(marker.stage), JSON.stringify(marker));
});
