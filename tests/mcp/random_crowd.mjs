// A crowd of MCP clients whose behaviours are drawn at random from a seed, against the real
// executable started hidden and signed in to the fake API: fast and slow readers, clients that never
// read, many small lines, huge lines, batches, lines begun and never ended, connections that never
// initialize, cancellations, and SDK clients through the `quorvel --mcp` bridge. Each client that
// reads what it asked for must get every answer whole; the process's peak and its memory after the
// crowd leaves are measured against its start. The CI test runs a few short seeds
// (random_crowd.test.mjs), the benchmark many long ones (tests/bench/mcp_random_crowd.mjs).

import { spawn } from 'node:child_process';
import { connect } from 'node:net';
import { setTimeout as pause } from 'node:timers/promises';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { assetPage, initialize, rssMib, startHidden } from '../bench/mcp_outside.mjs';

const mib = 1024 * 1024;

// mulberry32: a small generator whose whole state is its seed.
function generator(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (low, high) => low + Math.floor(next() * (high - low + 1)),
    pick: (items) => items[Math.floor(next() * items.length)],
  };
}

// The behaviours, with how often each is drawn; `honest` ones read what they asked for and are owed it
// whole.
const kinds = [
  { name: 'fast', weight: 6, honest: true },
  { name: 'slow', weight: 3, honest: true },
  { name: 'deaf', weight: 3, honest: false },
  { name: 'small-lines', weight: 3, honest: true },
  { name: 'huge-line', weight: 2, honest: true },
  { name: 'batch', weight: 4, honest: true },
  { name: 'begun', weight: 3, honest: false },
  { name: 'never-initializing', weight: 2, honest: false },
  { name: 'cancelling', weight: 2, honest: true },
  { name: 'bridge', weight: 1, honest: true },
];

function drawKind(random) {
  const total = kinds.reduce((sum, k) => sum + k.weight, 0);
  let at = random.next() * total;
  for (const kind of kinds) {
    at -= kind.weight;
    if (at < 0) return kind;
  }
  return kinds[0];
}

const org = '/v1/orgs/o1';
const run = (id) => ({ id, trigger: 'manual', status: 'succeeded', startedAt: 1, finishedAt: 2 });

const scripted = (answerBytes, slowMs) => ({
  routes: [
    { method: 'GET', path: `${org}/assets`, replies: [{ status: 200, body: assetPage(answerBytes / 2) }] },
    { method: 'GET', path: `${org}/runs/r1`, replies: [{ status: 200, body: run('r1') }] },
    { method: 'GET', path: `${org}/runs/r1/scrapes`, replies: [{ status: 200, body: { scrapes: [], next: null } }] },
    { method: 'GET', path: `${org}/runs/slow`, replies: [{ status: 200, body: run('slow'), delayMs: slowMs }] },
    { method: 'GET', path: `${org}/runs/slow/scrapes`, replies: [{ status: 200, body: { scrapes: [], next: null } }] },
  ],
});

const ping = (id) => ({ jsonrpc: '2.0', id, method: 'ping' });
const call = (id, name, args) => ({ jsonrpc: '2.0', id, method: 'tools/call', params: { name, arguments: args } });
const line = (message) => JSON.stringify(message) + '\n';

// One request drawn for a reader, and how its answer is known whole.
function drawRequest(random, id) {
  switch (random.int(0, 3)) {
    case 0: return { message: ping(id), check: (a) => a.result !== undefined && Object.keys(a.result).length === 0 };
    case 1: return { message: call(id, 'get_run', { runId: 'r1' }), check: (a) => a.result?.isError === false };
    // Each asks a page of its own size, so that the application makes each answer.
    case 2: return { message: call(id, 'list_assets', { limit: random.int(1, 100) }), check: (a) => a.result?.isError === false && a.result.structuredContent?.assets?.length === 100 };
    default: return { message: { jsonrpc: '2.0', id, method: 'tools/list' }, check: (a) => Array.isArray(a.result?.tools) && a.result.tools.length > 100 };
  }
}

// A raw connection to the socket whose lines are gathered as they come; `rate` bytes a second when
// read slowly, none when never read.
class Raw {
  constructor(socketPath, { rate = Infinity, reads = true } = {}) {
    this.socket = connect(socketPath);
    this.socket.on('error', () => {});
    this.lines = [];
    this.waiters = [];
    this.closed = false;
    this.pending = [];
    this.socket.on('close', () => {
      this.closed = true;
      for (const wake of this.waiters.splice(0)) wake();
    });
    this.connected = new Promise((resolve) => this.socket.once('connect', resolve).once('close', resolve));
    if (!reads) {
      this.socket.pause();
      return;
    }
    this.socket.on('data', (data) => this.take(data));
    if (rate !== Infinity) {
      let allowance = 0;
      let received = 0;
      this.socket.on('data', (data) => {
        received += data.length;
        if (received >= allowance) this.socket.pause();
      });
      this.timer = setInterval(() => {
        allowance += rate / 20;
        if (received < allowance) this.socket.resume();
      }, 50);
      this.socket.once('close', () => clearInterval(this.timer));
    }
  }

  take(data) {
    let from = 0;
    for (let end = data.indexOf(10); end >= 0; end = data.indexOf(10, from)) {
      this.pending.push(data.subarray(from, end));
      this.lines.push(Buffer.concat(this.pending).toString());
      this.pending = [];
      from = end + 1;
    }
    if (from < data.length) this.pending.push(data.subarray(from));
    for (const wake of this.waiters.splice(0)) wake();
  }

  // The next line, or null once the connection closed without one.
  async next() {
    while (this.lines.length === 0) {
      if (this.closed) return null;
      await new Promise((resolve) => this.waiters.push(resolve));
    }
    return this.lines.shift();
  }

  write(text) {
    if (!this.closed) this.socket.write(text);
  }

  end() {
    clearInterval(this.timer);
    this.socket.destroy();
  }
}

// Each behaviour: what it does, and for an honest one what went wrong, if anything.
async function behave(kind, random, h, stopping) {
  const { socketPath, env, executable } = h;
  const version = kind.name === 'batch' ? '2025-03-26' : '2025-06-18';
  const started = async (options) => {
    const c = new Raw(socketPath, options);
    h.opened.push(c);
    await c.connected;
    c.write(initialize(`crowd-${kind.name}`, version));
    return c;
  };
  // Reads one answer a request, in any order, and checks each whole.
  const readAll = async (c, asked) => {
    const opened = await c.next();
    if (opened === null || !JSON.parse(opened).result) return `its initialize was not answered: ${opened}`;
    const left = new Map(asked.map((r) => [r.message.id, r]));
    while (left.size > 0) {
      const got = await c.next();
      if (got === null) return `closed with ${left.size} of ${asked.length} answers owed`;
      let answer;
      try {
        answer = JSON.parse(got);
      } catch {
        return `an answer of ${got.length} bytes does not read`;
      }
      const request = left.get(answer.id);
      if (!request) return `an answer for no request: ${got.slice(0, 200)}`;
      if (!request.check(answer)) return `answer ${answer.id} is not whole: ${got.slice(0, 200)}`;
      left.delete(answer.id);
    }
    return null;
  };

  switch (kind.name) {
    case 'fast':
    case 'slow': {
      // A slow reader takes its answers (at most about 16 MB) at 512 KiB to 2 MiB a second.
      const slow = kind.name === 'slow';
      const c = await started(slow ? { rate: random.pick([512, 1024, 2048]) * 1024 } : {});
      const asked = Array.from({ length: random.int(1, slow ? 8 : 20) }, (_, i) => drawRequest(random, i + 1));
      c.write(asked.map((r) => line(r.message)).join(''));
      const wrong = await readAll(c, asked);
      c.end();
      return wrong;
    }
    case 'small-lines': {
      const c = await started();
      const n = random.int(500, 5000);
      const asked = Array.from({ length: n }, (_, i) => ({ message: ping(i + 1), check: (a) => a.result !== undefined }));
      c.write(asked.map((r) => line(r.message)).join(''));
      const wrong = await readAll(c, asked);
      c.end();
      return wrong;
    }
    case 'huge-line': {
      const c = await started();
      const size = random.int(1, h.hugest) * mib;
      const head = '{"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":"';
      c.write(head + 'a'.repeat(size - head.length) + '"}}\n');
      c.write(line(ping(2)));
      const check = (a) => a.result !== undefined;
      const wrong = await readAll(c, [{ message: { id: 1 }, check }, { message: { id: 2 }, check }]);
      c.end();
      return wrong;
    }
    case 'batch': {
      const c = await started();
      const asked = Array.from({ length: random.int(2, h.batch) }, (_, i) => drawRequest(random, i + 1));
      c.write(JSON.stringify(asked.map((r) => r.message)) + '\n');
      const opened = await c.next();
      if (opened === null) return 'its initialize was not answered';
      const got = await c.next();
      c.end();
      if (got === null) return 'closed before its batch was answered';
      let answers;
      try {
        answers = JSON.parse(got);
      } catch {
        return `its batch's answer of ${got.length} bytes does not read`;
      }
      if (!Array.isArray(answers) || answers.length !== asked.length) return `its batch was answered by ${got.slice(0, 200)}`;
      for (const request of asked) {
        const answer = answers.find((a) => a.id === request.message.id);
        if (!answer || !request.check(answer)) return `its batch's answer ${request.message.id} is not whole`;
      }
      return null;
    }
    case 'deaf': {
      // It asks for long answers above all (half of its calls list assets), and reads none of them.
      const c = await started({ reads: false });
      const asked = Array.from({ length: random.int(300, 3000) }, (_, i) =>
        random.next() < 0.5 ? call(i + 1, 'list_assets', { limit: random.int(1, 100) }) : drawRequest(random, i + 1).message);
      c.write(asked.map(line).join(''));
      await stopping;
      c.end();
      return null;
    }
    case 'begun': {
      const c = await started();
      c.write('{"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":"' + 'x'.repeat(random.int(0, 2 * mib)));
      const trickle = random.next() < 0.5 ? setInterval(() => c.write('x'), random.int(200, 2000)) : null;
      await stopping;
      clearInterval(trickle);
      c.end();
      return null;
    }
    case 'never-initializing': {
      const c = new Raw(socketPath);
      h.opened.push(c);
      await c.connected;
      if (random.next() < 0.5) c.write(line(ping(1)));
      await stopping;
      c.end();
      return null;
    }
    case 'cancelling': {
      const c = await started();
      c.write(line(call(1, 'get_run', { runId: 'slow' })));
      await pause(random.int(0, 500));
      c.write(line({ jsonrpc: '2.0', method: 'notifications/cancelled', params: { requestId: 1, reason: 'crowd' } }));
      c.write(line(ping(2)));
      const opened = await c.next();
      if (opened === null) return 'its initialize was not answered';
      // The cancelled call answers nothing, or, had it ended first, answers whole.
      for (;;) {
        const got = await c.next();
        if (got === null) return 'closed before its ping was answered';
        const answer = JSON.parse(got);
        if (answer.id === 2) break;
        if (answer.id !== 1 || answer.result?.isError !== false) return `an answer it did not ask: ${got.slice(0, 200)}`;
      }
      c.end();
      return null;
    }
    case 'bridge': {
      const client = new Client({ name: 'crowd-bridge', version: '1' });
      try {
        await client.connect(new StdioClientTransport({ command: executable, args: ['--mcp'], env, stderr: 'pipe' }));
        const listed = await client.listTools();
        if (listed.tools.length < 100) return `the bridge listed ${listed.tools.length} tools`;
        const answer = await client.callTool({ name: 'get_run', arguments: { runId: 'r1' } });
        if (answer.isError) return `get_run through the bridge failed: ${JSON.stringify(answer.content)}`;
        await client.ping();
        return null;
      } catch (e) {
        return `the bridge failed: ${e.message}`;
      } finally {
        await client.close().catch(() => {});
      }
    }
    default:
      return `no behaviour ${kind.name}`;
  }
}

// One seed's crowd: `clients` of them, each starting within `spreadMs`; those that do not read what
// they ask stay for `holdMs` at least, and until the others are answered. Answers the peak's and the
// after's growth over the start (the after once it is within `afterBound`, or at `afterMs`), what each
// kind drew, and what went wrong for honest clients.
export async function runCrowd({ executable, fakeProgram, seed, clients = 60, spreadMs = 3000, holdMs = 20000,
  hugest = 16, batch = 25, answerBytes = 2 * mib, slowMs = 3000, afterMs = 10000, afterBound = 128,
  patienceMs = 300000 }) {
  const random = generator(seed);
  const h = await startHidden(executable, fakeProgram, `crowd-${seed}`);
  try {
    const scriptAnswer = await fetch(`${h.api}/_fake/routes`, { method: 'POST', body: JSON.stringify(scripted(answerBytes, slowMs)) });
    if (!scriptAnswer.ok) throw new Error(`the fake did not take the routes: ${scriptAnswer.status}`);
    const start = rssMib(h.app.pid);
    let peak = start;
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        try { peak = Math.max(peak, rssMib(h.app.pid)); } catch { break; }
        await pause(50);
      }
    })();
    let stop;
    const stopping = new Promise((resolve) => { stop = resolve; });
    const drawn = {};
    const runs = [];
    const entries = [];
    const context = { ...h, executable, hugest, batch, opened: [] };
    h.opened = context.opened;
    for (let i = 0; i < clients; i++) {
      const kind = drawKind(random);
      drawn[kind.name] = (drawn[kind.name] ?? 0) + 1;
      const at = random.int(0, spreadMs);
      const own = generator(random.int(0, 2 ** 31));
      const entry = { kind, done: false };
      entries.push(entry);
      runs.push((async () => {
        await pause(at);
        const wrong = await behave(kind, own, context, stopping);
        return { kind, wrong };
      })().catch((e) => ({ kind, wrong: `threw: ${e.stack ?? e}` })).finally(() => { entry.done = true; }));
    }
    // The honest end on their own, within the patience given; then the others are let go.
    const honest = Promise.all(runs.filter((_, i) => entries[i].kind.honest));
    const patience = pause(patienceMs).then(() => 'out of patience');
    const held = pause(holdMs);
    const outcome = await Promise.race([honest, patience]);
    await held;
    const unanswered = entries.filter((e) => e.kind.honest && !e.done).map((e) => e.kind.name);
    stop();
    // Those still waiting are let go with the others.
    for (const c of h.opened) c.end();
    const outcomes = await Promise.all(runs);
    const wrong = outcome === 'out of patience'
      ? [`${unanswered.length} honest clients were not answered within ${patienceMs} ms: ${unanswered.join(', ')}`]
      : [];
    for (const o of outcomes) if (o.kind.honest && o.wrong) wrong.push(`${o.kind.name}: ${o.wrong}`);
    sampling = false;
    await sampler;
    // Memory after: looked at until it is back within its bound, or until the time for it ends.
    const left = performance.now();
    let after = rssMib(h.app.pid);
    const afterwards = [];
    while (after - start > afterBound && performance.now() - left < afterMs) {
      await pause(200);
      after = rssMib(h.app.pid);
      afterwards.push([Math.round(performance.now() - left), Math.round(after - start)]);
    }
    return { seed, start, peakGrowth: peak - start, afterGrowth: after - start, afterwards, drawn, wrong };
  } finally {
    await h.stop();
  }
}
