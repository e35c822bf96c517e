// The MCP server's bounds measured from outside, on the real executable started hidden against the
// fake API: how far the application grows while 100 clients leave their small answers unread and while
// 20 clients each hold most of a 63 MiB line they never end, how soon a new client is answered
// meanwhile, the memory 10 s after those loads end beside the start's, whether clients reading a
// long batch answer slowly but steadily get it whole, and a 100 KiB line's time to its answer while
// four clients send 60 MiB lines back to back, beside the same line alone.
//
//   node tests/bench/mcp_bounds.mjs build/dev/quorvel build/dev/tests/quorvel_fake_api
// (needs a display: DISPLAY, an Xvfb of its own for instance)

import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as pause } from 'node:timers/promises';

const [executable, fakeProgram] = process.argv.slice(2);
if (!executable || !fakeProgram || !process.env.DISPLAY) {
  console.error('usage: DISPLAY=… node mcp_bounds.mjs QUORVEL FAKE_API');
  process.exit(2);
}

const mib = 1024 * 1024;
const home = mkdtempSync(path.join(tmpdir(), 'quorvel-bounds-'));
const dataFolder = path.join(home, '.local', 'share', 'net.veskand.quorvel');
const socketPath = path.join(dataFolder, 'mcp.sock');

function initialize(version = '2025-06-18') {
  return JSON.stringify({
    jsonrpc: '2.0', id: 0, method: 'initialize',
    params: { protocolVersion: version, capabilities: {}, clientInfo: { name: 'bounds', version: '1' } },
  }) + '\n';
}

function rssMib(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
}

// A connection past initialize; `lines` yields its answers' lines.
async function client(version) {
  const socket = connect(socketPath);
  await new Promise((resolve, reject) => socket.once('connect', resolve).once('error', reject));
  socket.on('error', () => {});
  const lines = createInterface({ input: socket })[Symbol.asyncIterator]();
  socket.write(initialize(version));
  await lines.next();
  return { socket, lines };
}

async function answeredWithin(version = '2025-06-18') {
  const began = performance.now();
  const { socket, lines } = await client(version);
  socket.write('{"jsonrpc":"2.0","id":1,"method":"ping"}\n');
  const answer = (await lines.next()).value;
  socket.destroy();
  return { ms: performance.now() - began, ok: answer === '{"jsonrpc":"2.0","id":1,"result":{}}' };
}

function closed(socket) {
  return new Promise((resolve) => (socket.destroyed ? resolve() : socket.once('close', resolve)));
}

// The highest RSS while `work` runs, sampled every 100 ms.
async function peakWhile(pid, work) {
  let peak = rssMib(pid);
  let running = true;
  const sampling = (async () => {
    while (running) {
      peak = Math.max(peak, rssMib(pid));
      await pause(100);
    }
  })();
  const result = await work();
  running = false;
  await sampling;
  return { peak, result };
}

const fake = spawn(fakeProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const api = (await createInterface({ input: fake.stdout })[Symbol.asyncIterator]().next()).value;
mkdirSync(dataFolder, { recursive: true, mode: 0o700 });
writeFileSync(path.join(dataFolder, 'dev-config.json'), JSON.stringify({ api }));
writeFileSync(path.join(dataFolder, 'session.json'), JSON.stringify({ token: 't0', org: 'o1' }), { mode: 0o600 });
const app = spawn(executable, ['--hidden'], {
  env: { HOME: home, TMPDIR: home, PATH: process.env.PATH, DISPLAY: process.env.DISPLAY }, stdio: 'ignore',
});
for (;;) {
  try {
    await answeredWithin();
    break;
  } catch {
    await pause(100);
  }
}
await pause(3000);
const start = rssMib(app.pid);
console.log(`start: ${start.toFixed(0)} MiB`);

// 100 clients each send 40,000 pings and read none of the answers.
{
  const held = [];
  for (let i = 0; i < 100; i++) {
    const c = await client();
    c.socket.pause();
    held.push(c);
  }
  const pings = Buffer.from('{"jsonrpc":"2.0","id":1,"method":"ping"}\n'.repeat(40000));
  const { peak, result } = await peakWhile(app.pid, async () => {
    for (const c of held) c.socket.write(pings);
    await pause(8000);
    const fresh = await answeredWithin();
    await pause(4000);
    return fresh;
  });
  const open = held.filter((c) => !c.socket.closed && !c.socket.readableEnded).length;
  console.log(`100 unread clients: peak +${(peak - start).toFixed(0)} MiB (bound 512), ` +
    `a new client answered in ${result.ms.toFixed(0)} ms (${result.ok ? 'ok' : 'WRONG'}), ${open} of 100 still open after 12 s`);
  for (const c of held) c.socket.destroy();
}

// 20 clients each send 63 MiB of a line they never end.
{
  const chunk = Buffer.alloc(mib, 'x');
  const { peak, result } = await peakWhile(app.pid, async () => {
    const lines = [];
    for (let i = 0; i < 20; i++) {
      const socket = connect(socketPath);
      socket.on('error', () => {});
      await new Promise((resolve) => socket.once('connect', resolve));
      socket.write(initialize());
      socket.write('{"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":"');
      for (let m = 0; m < 63; m++) socket.write(chunk);
      lines.push(socket);
    }
    await pause(5000);
    const fresh = await answeredWithin();
    const began = performance.now();
    const all = Promise.all(lines.map(closed));
    const ended = await Promise.race([all.then(() => true), pause(60000).then(() => false)]);
    const seconds = (performance.now() - began) / 1000;
    for (const s of lines) s.destroy();
    return { fresh, ended, seconds };
  });
  console.log(`20 unended lines of 63 MiB: peak +${(peak - start).toFixed(0)} MiB (bound 512), ` +
    `a new client answered in ${result.fresh.ms.toFixed(0)} ms, ` +
    (result.ended ? `all closed ${result.seconds.toFixed(0)} s after` : 'NOT all closed within 60 s'));
}

await pause(10000);
const after = rssMib(app.pid);
console.log(`10 s after the loads: ${after.toFixed(0)} MiB, ${(after - start).toFixed(0)} MiB over the start's (bound 128)`);

// Batches of listings read at a steady, slow rate.
async function slowBatch(listings, bytesPerSecond) {
  const c = await client('2025-03-26');
  const ask = [];
  for (let i = 0; i < listings; i++) ask.push({ jsonrpc: '2.0', id: i + 1, method: 'tools/list' });
  c.socket.removeAllListeners('data');
  let allowance = 0;
  let received = 0;
  let whole = false;
  const timer = setInterval(() => {
    allowance += bytesPerSecond / 10;
    if (received < allowance) c.socket.resume();
  }, 100);
  const began = performance.now();
  const done = new Promise((resolve) => {
    c.socket.on('data', (data) => {
      received += data.length;
      if (data.includes(10)) whole = true;
      if (received >= allowance) c.socket.pause();
      if (whole) resolve();
    });
    c.socket.once('close', resolve);
  });
  c.socket.pause();
  c.socket.write(JSON.stringify(ask) + '\n');
  await done;
  clearInterval(timer);
  c.socket.destroy();
  return { received, whole, seconds: (performance.now() - began) / 1000 };
}
{
  const probe = await client();
  probe.socket.write('{"jsonrpc":"2.0","id":1,"method":"tools/list"}\n');
  const listing = Buffer.byteLength((await probe.lines.next()).value);
  probe.socket.destroy();
  const [fast, slow] = await Promise.all([
    slowBatch(Math.round(16.5e6 / listing), 256 * 1024),
    slowBatch(Math.round(5.6e6 / listing), 128 * 1024),
  ]);
  for (const [name, r] of [['16.5 MB at 256 KiB/s', fast], ['5.6 MB at 128 KiB/s', slow]])
    console.log(`${name}: ${r.whole ? 'whole' : 'CUT OFF'}, ${(r.received / 1e6).toFixed(1)} MB in ${r.seconds.toFixed(0)} s`);
}

// Lines of one session every 10 ms for `ms`, each timed from its write to its answer.
async function timedLines(line, ms) {
  const c = await client();
  const times = [];
  const until = performance.now() + ms;
  while (performance.now() < until) {
    const began = performance.now();
    c.socket.write(line);
    await c.lines.next();
    times.push(performance.now() - began);
    await pause(10);
  }
  c.socket.destroy();
  times.sort((a, b) => a - b);
  return { p50: times[Math.floor(times.length / 2)], p99: times[Math.min(times.length - 1, Math.floor(times.length * 0.99))] };
}
{
  const padded = (size) => {
    const head = '{"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":"';
    return head + 'a'.repeat(size - head.length) + '"}}\n';
  };
  const ordinary = padded(100 * 1024);
  const alone = await timedLines(ordinary, 3000);
  const huge = Buffer.from(padded(60 * mib));
  const floods = [];
  let stop = false;
  let sent = 0;
  for (let i = 0; i < 4; i++) {
    const c = await client();
    const again = () => {
      if (stop) return;
      sent++;
      if (c.socket.write(huge)) setImmediate(again);
      else c.socket.once('drain', again);
    };
    (async () => { for await (const _ of c.lines); })().catch(() => {});
    again();
    floods.push(c);
  }
  await pause(1000);
  const [beside, pings] = await Promise.all([
    timedLines(ordinary, 6000),
    timedLines('{"jsonrpc":"2.0","id":1,"method":"ping"}\n', 6000),
  ]);
  stop = true;
  for (const c of floods) c.socket.destroy();
  console.log(`a 100 KiB line beside 4 clients of 60 MiB lines (${sent} sent): p50 ${beside.p50.toFixed(1)} ms, ` +
    `p99 ${beside.p99.toFixed(1)} ms (bound 50), alone p50 ${alone.p50.toFixed(1)} ms, p99 ${alone.p99.toFixed(1)} ms; ` +
    `a ping meanwhile p99 ${pings.p99.toFixed(1)} ms`);
}

const exited = new Promise((resolve) => app.once('exit', resolve));
app.kill();
await exited;
fake.stdin.end();
rmSync(home, { recursive: true, force: true });
process.exit(0);
