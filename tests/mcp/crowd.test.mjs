// The MCP server beside a careless or hostile client, through the real `quorvel --mcp` bridge and
// straight on its socket: a client that never reads its answers is read no further and then closed,
// and another client is answered while one client's long line is worked on.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { connect as connectSocket } from 'node:net';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as pause } from 'node:timers/promises';
import { startSignedIn } from './signed_in_host.mjs';
import { logEntries } from './log_file.mjs';

const executable = process.env.QUORVEL_EXECUTABLE;
const initialize = {
  jsonrpc: '2.0', id: 0, method: 'initialize',
  params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'crowd', version: '1' } },
};

let host;

// Waits on a condition, looked at again every few milliseconds, for as long as the run allows.
async function until(check) {
  for (;;) {
    const met = await check();
    if (met) return met;
    await pause(20);
  }
}

// A connection straight to the application's socket, past initialize, reading its lines.
async function socketClient() {
  const socket = connectSocket(path.join(host.dataFolder, 'mcp.sock'));
  await new Promise((resolve, reject) => socket.once('connect', resolve).once('error', reject));
  const lines = createInterface({ input: socket })[Symbol.asyncIterator]();
  socket.write(JSON.stringify(initialize) + '\n');
  assert.equal(JSON.parse((await lines.next()).value).id, 0);
  return { socket, lines };
}

before(async () => {
  host = await startSignedIn('quorvel-mcp-crowd-');
});

after(async () => {
  await host?.stop();
});

test('a client of the bridge that never reads its answers is read no further and then closed', async () => {
  const bridge = spawn(executable, ['--mcp'], { env: { HOME: host.home, PATH: process.env.PATH }, stdio: ['pipe', 'pipe', 'ignore'] });
  const exited = new Promise((resolve) => bridge.once('exit', resolve));
  bridge.stdin.on('error', () => {});
  bridge.stdout.pause();
  bridge.stdin.write(JSON.stringify(initialize) + '\n');
  const ask = JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'tools/list' }) + '\n';
  for (let i = 0; i < 300; i++) bridge.stdin.write(ask);

  const [stalled] = await until(() => {
    const found = logEntries(host.dataFolder).filter((e) => e.event === 'mcp-client-stalled');
    return found.length ? found : null;
  });
  assert.equal(stalled.level, 'warn');
  // A few MiB wait at most, with the answer that went past the mark: not 300 listings.
  assert.ok(stalled.context.waitingBytes < 16 * 1024 * 1024, `${stalled.context.waitingBytes} bytes waited`);
  bridge.stdout.resume();
  let answered = 0;
  bridge.stdout.on('data', (chunk) => { answered += chunk.length; });
  await exited;
  assert.ok(answered < 40 * 1024 * 1024, `${answered} bytes reached the client`);
});

test('a ping through the bridge is answered while a long line on the socket is worked on', async () => {
  const busy = await socketClient();
  const client = await host.connect('claude-ai');
  let busyAnswered = false;
  const busyAnswer = busy.lines.next().then((line) => {
    busyAnswered = true;
    return JSON.parse(line.value);
  });
  // A 60 MiB ping made of escapes, the reader's slowest text.
  const long = `{"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":"${'\\u00e9'.repeat(10 * 1024 * 1024)}"}}\n`;
  await new Promise((resolve) => busy.socket.write(long, resolve));
  await client.ping();
  assert.equal(busyAnswered, false, 'the long line was answered before the ping');
  assert.deepEqual(await busyAnswer, { jsonrpc: '2.0', id: 1, result: {} });
  busy.socket.destroy();
  await client.close();
});
