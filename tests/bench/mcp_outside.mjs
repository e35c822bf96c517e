// What the benchmarks that measure the MCP server from outside share: the fake API as a program, the
// real executable started hidden against it in a HOME of its own, signed in, and clients past
// initialize on its socket.

import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as pause } from 'node:timers/promises';
import { homeEnv } from '../mcp/home_env.mjs';

// A page of list_assets whose answer, which carries the page as text and as structured content, is
// about twice `bytes`.
export function assetPage(bytes) {
  const note = 'n'.repeat(Math.ceil(bytes / 100));
  const assets = [];
  for (let i = 0; i < 100; i++)
    assets.push({ id: `a${i}`, kind: 'file', name: `f${i}.pdf`, mime: 'application/pdf', bytes: 3, purpose: 'reference',
      shippedAt: null, note, alt: null, source: 'url', sourceUrl: null, tags: [], inUse: null, createdBy: 'u1',
      createdAt: 1, updatedAt: 2 });
  return { assets, next: null };
}

export function initialize(name, version = '2025-06-18') {
  return JSON.stringify({
    jsonrpc: '2.0', id: 0, method: 'initialize',
    params: { protocolVersion: version, capabilities: {}, clientInfo: { name, version: '1' } },
  }) + '\n';
}

export function rssMib(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
}

// The highest RSS while `work` runs, sampled every `everyMs`.
export async function peakWhile(pid, work, everyMs = 100) {
  let peak = rssMib(pid);
  let running = true;
  const sampling = (async () => {
    while (running) {
      peak = Math.max(peak, rssMib(pid));
      await pause(everyMs);
    }
  })();
  const result = await work();
  running = false;
  await sampling;
  return { peak, result };
}

// The fake API and the application started hidden against it, once its socket answers a ping and a
// moment more for its start's own work. `client(version)` is a connection past initialize whose
// `lines` yields its answers' lines; `stop()` ends both programs and removes the HOME.
export async function startHidden(executable, fakeProgram, name) {
  const home = mkdtempSync(path.join(tmpdir(), `quorvel-${name}-`));
  const dataFolder = path.join(home, '.local', 'share', 'net.veskand.quorvel');
  const socketPath = path.join(dataFolder, 'mcp.sock');
  const fake = spawn(fakeProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const api = (await createInterface({ input: fake.stdout })[Symbol.asyncIterator]().next()).value;
  mkdirSync(dataFolder, { recursive: true, mode: 0o700 });
  writeFileSync(path.join(dataFolder, 'dev-config.json'), JSON.stringify({ api }));
  writeFileSync(path.join(dataFolder, 'session.json'), JSON.stringify({ token: 't0', org: 'o1' }), { mode: 0o600 });
  writeFileSync(path.join(dataFolder, 'cloud.json'), JSON.stringify({ stage: 'moved', copy: null }), { mode: 0o600 });
  const env = { ...homeEnv(home), TMPDIR: home, PATH: process.env.PATH, DISPLAY: process.env.DISPLAY };
  const app = spawn(executable, ['--hidden'], { env, stdio: 'ignore' });

  async function client(version) {
    const socket = connect(socketPath);
    await new Promise((resolve, reject) => socket.once('connect', resolve).once('error', reject));
    socket.on('error', () => {});
    const lines = createInterface({ input: socket, crlfDelay: Infinity })[Symbol.asyncIterator]();
    socket.write(initialize(name, version));
    const initialized = (await lines.next()).value;
    return { socket, lines, initialized };
  }

  let exited = null;
  app.once('exit', (code, signal) => { exited = signal ?? code; });
  for (;;) {
    if (exited !== null) throw new Error(`the application ended as it started (${exited})`);
    try {
      const { socket, lines } = await client();
      socket.write('{"jsonrpc":"2.0","id":1,"method":"ping"}\n');
      await lines.next();
      socket.destroy();
      break;
    } catch {
      await pause(100);
    }
  }
  await pause(3000);

  async function stop() {
    if (exited === null) {
      const ended = new Promise((resolve) => app.once('exit', resolve));
      app.kill();
      await ended;
    }
    fake.stdin.end();
    rmSync(home, { recursive: true, force: true });
  }
  return { home, dataFolder, socketPath, api, env, app, client, stop };
}
