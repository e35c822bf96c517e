// The MCP server beside a careless or hostile client, through the real `quorvel --mcp` bridge and
// straight on its socket: a client that never reads its answers is read no further and then closed,
// another client is answered while one client's long line is worked on, and more connections than the
// descriptors allow, none of which initializes, lock nobody out for long.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { connect as connectSocket } from 'node:net';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as pause } from 'node:timers/promises';
import { startSignedIn } from './signed_in_host.mjs';
import { logEntries } from './log_file.mjs';
import { homeEnv } from './home_env.mjs';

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
  const bridge = spawn(executable, ['--mcp'], { env: { ...homeEnv(host.home), PATH: process.env.PATH }, stdio: ['pipe', 'pipe', 'ignore'] });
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

test('after 1,100 connections that never initialize, get_logs answers and a new client is served within 45 s', async () => {
  const limited = await startSignedIn('quorvel-mcp-descriptors-', { descriptors: { soft: 1024, hard: 1100 } });
  const idle = [];
  try {
    // The soft limit is raised to the hard one at start.
    assert.match(readFileSync(`/proc/${limited.pid}/limits`, 'utf8'), /^Max open files\s+1100\s+1100\s/m);
    const earlier = await limited.connect('claude-ai');
    const began = Date.now();
    const socketPath = path.join(limited.dataFolder, 'mcp.sock');
    for (let i = 0; i < 1100; i++) {
      const socket = connectSocket(socketPath);
      socket.on('error', () => {});
      idle.push(new Promise((resolve) => socket.once('connect', () => resolve(socket)).once('close', () => resolve(socket))));
    }
    const sockets = await Promise.all(idle.splice(0));
    idle.push(...sockets);
    // Those past the limit are closed at once, which the log says.
    await until(() => {
      assert.ok(Date.now() - began < 45_000, 'no connection past the limit was refused');
      return logEntries(limited.dataFolder).some((e) => e.event === 'mcp-connection-refused');
    });
    const logs = await earlier.callTool({ name: 'get_logs', arguments: { limit: 5 } });
    assert.notEqual(logs.isError, true, JSON.stringify(logs.content));
    let served = null;
    while (!served) {
      assert.ok(Date.now() - began < 45_000, 'no new client was served within 45 s');
      try {
        const client = await limited.connect('claude-code');
        const answer = await client.callTool({ name: 'get_logs', arguments: { limit: 5 } });
        if (answer.isError !== true) served = answer;
      } catch {
        await pause(500);
      }
    }
    assert.ok(served.content.length > 0);
  } finally {
    for (const socket of idle) socket.destroy();
    await limited.stop();
  }
});
