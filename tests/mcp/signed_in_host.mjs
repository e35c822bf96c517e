// The test host's application state signed in to the fake API server with a saved session, in a
// HOME of its own, and SDK clients reaching it through the real `quorvel --mcp` bridge.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { homeEnv } from './home_env.mjs';

const executable = process.env.QUORVEL_EXECUTABLE;
const hostProgram = process.env.QUORVEL_MCP_HOST;
const fakeProgram = process.env.QUORVEL_FAKE_API;
export const sourceDir = process.env.QUORVEL_SOURCE_DIR;
assert.ok(executable && hostProgram && fakeProgram && sourceDir, 'the programs under test and the sources are named');

async function firstLine(child) {
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  return (await lines.next()).value;
}

async function ended(child) {
  if (!child) return;
  child.stdin.end();
  if (child.exitCode === null) await new Promise((resolve) => child.once('exit', resolve));
}

// config: the other members of dev-config.json beside `api`; programs(home): folders put before PATH
// and other variables, for the programs the state starts; descriptors: the host's soft and hard
// limits on open files.
export async function startSignedIn(prefix, { config = {}, programs = () => ({}), descriptors } = {}) {
  const home = mkdtempSync(path.join(tmpdir(), prefix));
  const { path: first = [], ...more } = programs(home);
  const env = { ...more, ...homeEnv(home), PATH: [...first, process.env.PATH ?? '/usr/bin:/bin'].join(':') };
  const dataFolder = path.join(home, '.local', 'share', 'net.veskand.quorvel');
  const fake = spawn(fakeProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const api = await firstLine(fake);
  assert.match(api, /^http:\/\/127\.0\.0\.1:\d+$/);
  mkdirSync(dataFolder, { recursive: true, mode: 0o700 });
  writeFileSync(path.join(dataFolder, 'dev-config.json'), JSON.stringify({ api, ...config }));
  writeFileSync(path.join(dataFolder, 'session.json'), JSON.stringify({ token: 't0', org: 'o1' }), { mode: 0o600 });
  const host = descriptors
    ? spawn('/bin/sh', ['-c', `ulimit -Sn ${descriptors.soft} && ulimit -Hn ${descriptors.hard} && exec "$0"`, hostProgram],
      { env, stdio: ['pipe', 'pipe', 'inherit'] })
    : spawn(hostProgram, [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const hostLines = createInterface({ input: host.stdout })[Symbol.asyncIterator]();
  assert.equal((await hostLines.next()).value, 'ready');
  const clients = [];

  return {
    home,
    dataFolder,
    pid: host.pid,
    async script(routes) {
      const answer = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
      assert.equal(answer.status, 200);
    },
    api,
    // One command to the host (see tests/mcp_host/main.cpp), answered by its line.
    async tell(line) {
      host.stdin.write(line + '\n');
      return (await hostLines.next()).value;
    },
    async requests() {
      return (await fetch(`${api}/_fake/requests`)).json();
    },
    async connect(name) {
      const client = new Client({ name, version: '1.0.0' });
      await client.connect(new StdioClientTransport({ command: executable, args: ['--mcp'], env, stderr: 'pipe' }));
      clients.push(client);
      return client;
    },
    async stop() {
      for (const client of clients) await client.close().catch(() => {});
      await ended(host);
      await ended(fake);
      rmSync(home, { recursive: true, force: true });
    },
  };
}
