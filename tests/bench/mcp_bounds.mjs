// The MCP server's bounds measured from outside, on the real executable started hidden against the
// fake API: how far the application grows while 100 clients leave their small answers unread and while
// 20 clients each hold most of a 63 MiB line they never end, how soon a new client is answered
// meanwhile, the memory 10 s after those loads end beside the start's, whether clients reading a
// long batch answer slowly but steadily get it whole, and a 100 KiB line's time to its answer while
// four clients send 60 MiB lines back to back, beside the same line alone.
//
// Then the crowds of a thousand: 1,000 clients each leaving 5,500 ping answers unread and 1,000 unended
// lines of 1,000,055 bytes fed a byte every 25 s (the growth, and the memory 10 s after they close);
// 40 batches of 46 listings and a slow list_assets; a reader of a 16.5 MB list_assets answer at
// 256 KiB/s beside 900 stalled lines of just under 1 MiB and beside 60 clients of 4 MiB unread; 300
// clients each leaving one listing unread; a new client, the bridge and the browser's host beside
// 1,000 idle clients; calls whose answers are ~2 MiB (500 written at once and never read, 40 batches
// of 25 and a slow call read, a batch of 300 past 64 MiB); 1,000 unended lines written at once; a
// new client, the bridge and the host beside 1,000 clients initialized a moment before and beside
// 1,000 begun lines fed a byte every 20 s; and pings sent every 10 ms beside four processes sending
// 60 MiB lines.
//
//   node tests/bench/mcp_bounds.mjs build/dev/quorvel build/dev/quorvel_fake_api [SECTION…]
// (needs a display: DISPLAY, an Xvfb of its own for instance; 1,000 clients need `ulimit -n` of 4,096
// or more; the sections' names are printed before each, all run when none is named)

import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { connect } from 'node:net';
import path from 'node:path';
import { setTimeout as pause } from 'node:timers/promises';
import { assetPage, initialize, peakWhile, rssMib, startHidden } from './mcp_outside.mjs';

const [executable, fakeProgram, ...sections] = process.argv.slice(2);
const runs = (name) => {
  if (sections.length > 0 && !sections.includes(name)) return false;
  console.log(`-- ${name}`);
  return true;
};
if (!executable || !fakeProgram || !process.env.DISPLAY) {
  console.error('usage: DISPLAY=… node mcp_bounds.mjs QUORVEL FAKE_API');
  process.exit(2);
}

const mib = 1024 * 1024;
const { dataFolder, socketPath, api, env, app, client, stop } = await startHidden(executable, fakeProgram, 'bounds');

// A new client's initialize and ping, timed; a client refused (its first line the refusal, then the
// close) is not ok.
async function answeredWithin(version = '2025-06-18') {
  const began = performance.now();
  let answer;
  let said;
  try {
    const { socket, lines, initialized } = await client(version);
    said = initialized;
    try {
      socket.write('{"jsonrpc":"2.0","id":1,"method":"ping"}\n');
      answer = (await lines.next()).value;
    } finally {
      socket.destroy();
    }
  } catch {
    answer = undefined;
  }
  const ok = said !== undefined && said.includes('"serverInfo"') && answer === '{"jsonrpc":"2.0","id":1,"result":{}}';
  return { ms: performance.now() - began, ok };
}

function closed(socket) {
  return new Promise((resolve) => (socket.destroyed ? resolve() : socket.once('close', resolve)));
}

const start = rssMib(app.pid);
console.log(`start: ${start.toFixed(0)} MiB`);

// 100 clients each send 40,000 pings and read none of the answers.
if (runs('unread-100')) {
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
if (runs('lines-20')) {
  const chunk = Buffer.alloc(mib, 'x');
  const { peak, result } = await peakWhile(app.pid, async () => {
    const lines = [];
    for (let i = 0; i < 20; i++) {
      const socket = connect(socketPath);
      socket.on('error', () => {});
      await new Promise((resolve) => socket.once('connect', resolve));
      socket.write(initialize('bounds'));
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

async function afterLoads(what) {
  await pause(10000);
  const after = rssMib(app.pid);
  console.log(`10 s after ${what}: ${after.toFixed(0)} MiB, ${(after - start).toFixed(0)} MiB over the start's (bound 128)`);
}
if (runs('after')) await afterLoads('the loads');

// One line asked on a connection of `version` and its answer read at a steady, slow rate.
async function readSlowly(version, line, bytesPerSecond) {
  const c = await client(version);
  c.socket.removeAllListeners('data');
  let allowance = 0;
  let received = 0;
  let whole = false;
  let first = '';
  const timer = setInterval(() => {
    allowance += bytesPerSecond / 10;
    if (received < allowance) c.socket.resume();
  }, 100);
  const began = performance.now();
  const done = new Promise((resolve) => {
    c.socket.on('data', (data) => {
      received += data.length;
      if (first.length < 200) first += data.subarray(0, 200).toString();
      if (data.includes(10)) whole = true;
      if (received >= allowance) c.socket.pause();
      if (whole) resolve();
    });
    c.socket.once('close', resolve);
  });
  c.socket.pause();
  c.socket.write(line);
  await done;
  clearInterval(timer);
  c.socket.destroy();
  return { received, whole, seconds: (performance.now() - began) / 1000, first };
}

// Batches of listings read at a steady, slow rate.
function slowBatch(listings, bytesPerSecond) {
  const ask = [];
  for (let i = 0; i < listings; i++) ask.push({ jsonrpc: '2.0', id: i + 1, method: 'tools/list' });
  return readSlowly('2025-03-26', JSON.stringify(ask) + '\n', bytesPerSecond);
}
if (runs('slow-batches')) {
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
if (runs('ordinary-line')) {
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


// The crowds of a thousand.
const pingLine = (id) => `{"jsonrpc":"2.0","id":${id},"method":"ping"}\n`;

async function clients(n, version) {
  const all = [];
  for (let i = 0; i < n; i++) all.push(await client(version));
  return all;
}

const isClosed = (c) => c.socket.destroyed || c.socket.readableEnded || c.closedByServer === true;
// How many connections the application has closed for `event` so far, by its log (a client that reads
// nothing does not hear of its close).
function closes(event) {
  const file = path.join(dataFolder, 'logs.jsonl');
  return readFileSync(file, 'utf8').split('\n').filter((line) => line.includes(`"event":"${event}"`)).length;
}
const closesBy = () => ({ memory: closes('mcp-memory-bound'), stalled: closes('mcp-client-stalled'),
  idle: closes('mcp-idle-closed'), lines: closes('mcp-line-stopped') });
const closedSince = (before) => {
  const now = closesBy();
  return Object.entries(now).map(([k, v]) => `${v - before[k]} ${k}`).join(', ');
};
function watchClose(c) {
  c.socket.once('end', () => { c.closedByServer = true; });
  c.socket.once('close', () => { c.closedByServer = true; });
  return c;
}

async function script(routes) {
  const answer = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
  if (!answer.ok) throw new Error(`the fake did not take the routes: ${answer.status}`);
}

function raw(socket) {
  socket.on('error', () => {});
  return new Promise((resolve) => socket.once('connect', () => resolve(socket)));
}

if (runs('unread-pings-1000')) {
  const before = rssMib(app.pid);
  const logged = closesBy();
  const held = (await clients(1000)).map(watchClose);
  for (const c of held) c.socket.pause();
  const pings = Buffer.from(Array.from({ length: 5500 }, (_, i) => pingLine(i)).join(''));
  const { peak, result } = await peakWhile(app.pid, async () => {
    for (const c of held) c.socket.write(pings);
    await pause(15000);
    return answeredWithin();
  });
  console.log(`1,000 clients each leaving 5,500 pings unread: peak +${(peak - start).toFixed(0)} MiB over the start ` +
    `(+${(peak - before).toFixed(0)} over the ${before.toFixed(0)} MiB before; bound 512), closed: ${closedSince(logged)}, ` +
    `a new client answered in ${result.ms.toFixed(0)} ms (${result.ok ? 'ok' : 'WRONG'})`);
  for (const c of held) c.socket.destroy();
  await afterLoads('they closed');
}

if (runs('unended-lines-1000')) {
  const before = rssMib(app.pid);
  const logged = closesBy();
  const head = Buffer.from('{"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":"');
  const body = Buffer.alloc(1000055 - head.length, 'x');
  const lines = [];
  for (let i = 0; i < 1000; i++) {
    const socket = await raw(connect(socketPath));
    const c = watchClose({ socket });
    socket.resume();
    socket.write(initialize('bounds'));
    socket.write(head);
    socket.write(body);
    lines.push(c);
  }
  const { peak, result } = await peakWhile(app.pid, async () => {
    for (let round = 0; round < 3; round++) {
      await pause(25000);
      for (const c of lines) if (!isClosed(c)) c.socket.write('x');
    }
    return answeredWithin();
  });
  console.log(`1,000 unended lines of 1,000,055 bytes fed a byte every 25 s: peak +${(peak - start).toFixed(0)} MiB ` +
    `over the start (+${(peak - before).toFixed(0)} over the ${before.toFixed(0)} MiB before; bound 512), closed in 75 s: ` +
    `${closedSince(logged)}, a new client answered in ${result.ms.toFixed(0)} ms (${result.ok ? 'ok' : 'WRONG'})`);
  for (const c of lines) c.socket.destroy();
  await afterLoads('they closed');
}

const org = '/v1/orgs/o1';
const listAssets = (id, limit = 50) => JSON.stringify({ jsonrpc: '2.0', id, method: 'tools/call',
  params: { name: 'list_assets', arguments: { limit } } });

if (runs('batches-40')) {
  await script([{ method: 'GET', path: `${org}/assets`, replies: [{ status: 200, body: { assets: [], next: null }, delayMs: 20000 }] }]);
  const before = rssMib(app.pid);
  const logged = closesBy();
  const batchers = (await clients(40, '2025-03-26')).map(watchClose);
  const ask = [];
  for (let i = 0; i < 46; i++) ask.push(JSON.stringify({ jsonrpc: '2.0', id: i + 1, method: 'tools/list' }));
  ask.push(listAssets(99));
  const { peak } = await peakWhile(app.pid, async () => {
    for (const c of batchers) {
      c.socket.pause();
      c.socket.write(`[${ask.join(',')}]\n`);
    }
    await pause(30000);
  });
  console.log(`40 batches of 46 listings and a slow list_assets, unread: peak +${(peak - before).toFixed(0)} MiB ` +
    `over the ${before.toFixed(0)} MiB before (bound 512), closed: ${closedSince(logged)}`);
  for (const c of batchers) c.socket.destroy();
  await afterLoads('they closed');
}

// One client reading a list_assets answer at a steady rate.
const honestReader = (bytesPerSecond) => readSlowly('2025-06-18', listAssets(1, 100) + '\n', bytesPerSecond);

if (runs('honest-reader')) {
  await script([{ method: 'GET', path: `${org}/assets`, replies: [{ status: 200, body: assetPage(16.5e6 / 2) }] }]);
  const alone = await honestReader(256 * 1024);
  console.log(`list_assets of ${(alone.received / 1e6).toFixed(1)} MB read at 256 KiB/s alone: ` +
    `${alone.whole ? 'whole' : 'CUT OFF'} in ${alone.seconds.toFixed(0)} s`);
  if (alone.received < 1e6) console.log(`  answered: ${alone.first}`);
  const head = Buffer.from('{"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":"');
  const floods = {
    '900 stalled lines of just under 1 MiB': async () => {
      const all = [];
      for (let i = 0; i < 900; i++) {
        const c = watchClose(await client());
        c.socket.write(head);
        c.socket.write(Buffer.alloc(1000000, 'x'));
        all.push(c);
      }
      return all;
    },
    '60 clients of 4 MiB unread': async () => {
      const pings = Buffer.from(Array.from({ length: 25000 }, (_, i) => pingLine(i)).join(''));
      const all = [];
      for (let i = 0; i < 60; i++) {
        const c = watchClose(await client());
        c.socket.pause();
        c.socket.write(pings);
        all.push(c);
      }
      return all;
    },
  };
  for (const [name, flood] of Object.entries(floods)) {
    const logged = closesBy();
    const crowd = await flood();
    const r = await honestReader(256 * 1024);
    console.log(`beside ${name}: ${r.whole ? 'whole' : 'CUT OFF'}, ${(r.received / 1e6).toFixed(1)} MB in ` +
      `${r.seconds.toFixed(0)} s; of the ${crowd.length}, closed: ${closedSince(logged)}`);
    for (const c of crowd) c.socket.destroy();
    await pause(3000);
  }
  await afterLoads('they closed');
}

if (runs('listing-holders-300')) {
  const logged = closesBy();
  const holders = (await clients(300)).map(watchClose);
  for (const c of holders) {
    c.socket.pause();
    c.socket.write('{"jsonrpc":"2.0","id":1,"method":"tools/list"}\n');
  }
  await pause(15000);
  console.log(`300 clients each leaving one listing unread, after 15 s closed: ${closedSince(logged)}`);
  for (const c of holders) c.socket.destroy();
}

// The first answer of a process speaking MCP on its standard streams, `frame` wrapping what it is sent.
function spawnedAnswer(args, write, read) {
  const began = performance.now();
  const child = spawn(executable, args, {
    env, stdio: ['pipe', 'pipe', 'pipe'],
  });
  let out = Buffer.alloc(0);
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  return new Promise((resolve) => {
    const finish = (ok) => {
      child.kill();
      resolve({ ms: performance.now() - began, ok, err: err.trim() });
    };
    child.stdout.on('data', (d) => {
      out = Buffer.concat([out, d]);
      const answer = read(out);
      if (answer !== undefined) finish(answer.includes('"serverInfo"'));
    });
    child.once('exit', () => finish(false));
    write(child.stdin);
  });
}

const bridgeAnswer = () => spawnedAnswer(['--mcp'], (stdin) => stdin.write(initialize('bounds')), (out) => {
  const text = out.toString();
  return text.includes('\n') ? text.slice(0, text.indexOf('\n')) : undefined;
});
const hostAnswer = () => spawnedAnswer(['chrome-extension://hkbdmfjpcolgnaeihopkbmcjadlfnjgl/'], (stdin) => {
  const body = Buffer.from(initialize('bounds').trim());
  const length = Buffer.alloc(4);
  length.writeUInt32LE(body.length);
  stdin.write(Buffer.concat([length, body]));
}, (out) => (out.length >= 4 && out.length >= 4 + out.readUInt32LE(0) ? out.subarray(4, 4 + out.readUInt32LE(0)).toString() : undefined));

if (runs('idle-1000')) {
  const logged = closesBy();
  const idle = (await clients(1000)).map(watchClose);
  // A connection makes room for a new one once it has been still for 2 s.
  await pause(6000);
  const fresh = await answeredWithin();
  const bridge = await bridgeAnswer();
  const host = await hostAnswer();
  console.log(`beside 1,000 idle clients: a new client's initialize and ping in ${fresh.ms.toFixed(0)} ms ` +
    `(${fresh.ok ? 'ok' : 'WRONG'}), the bridge's initialize in ${bridge.ms.toFixed(0)} ms (${bridge.ok ? 'ok' : 'WRONG: ' + bridge.err}), ` +
    `the host's in ${host.ms.toFixed(0)} ms (${host.ok ? 'ok' : 'WRONG: ' + host.err}); bound 5,000 ms each; ` +
    `closed: ${closedSince(logged)}`);
  for (const c of idle) c.socket.destroy();
}

// The answers a connection's calls make, bounded by the work it is let start: one client writes 500
// list_assets lines of about 2 MiB answers at once and reads nothing; 40 clients each send one batch
// of 25 such calls and one slow call and read their answers; a batch of 300 such calls passes the
// 64 MiB a batch's answers may take.
const slowRun = { id: 'r1', trigger: 'manual', status: 'succeeded', startedAt: 1, finishedAt: 2 };
async function scriptLargeAssets(slowMs = 20000) {
  await script([
    { method: 'GET', path: `${org}/assets`, replies: [{ status: 200, body: assetPage(mib) }] },
    { method: 'GET', path: `${org}/runs/r1`, replies: [{ status: 200, body: slowRun, delayMs: slowMs }] },
    { method: 'GET', path: `${org}/runs/r1/scrapes`, replies: [{ status: 200, body: { scrapes: [], next: null } }] },
  ]);
}

// Reads a connection's first line whole, however long; null once it closed without one.
function firstLine(c) {
  return new Promise((resolve) => {
    const pieces = [];
    c.socket.removeAllListeners('data');
    c.socket.on('data', (data) => {
      const end = data.indexOf(10);
      if (end < 0) { pieces.push(data); return; }
      pieces.push(data.subarray(0, end));
      resolve(Buffer.concat(pieces).toString());
    });
    c.socket.once('close', () => resolve(null));
    c.socket.resume();
  });
}

if (runs('calls-500')) {
  await scriptLargeAssets();
  const before = rssMib(app.pid);
  const logged = closesBy();
  const c = watchClose(await client());
  c.socket.pause();
  const asks = Array.from({ length: 500 }, (_, i) => listAssets(i + 1, 100) + '\n').join('');
  const { peak } = await peakWhile(app.pid, async () => {
    c.socket.write(asks);
    const began = performance.now();
    while (!isClosed(c) && performance.now() - began < 45000) await pause(200);
  });
  console.log(`one client writing 500 list_assets calls of ~2 MiB answers, reading none: peak +${(peak - before).toFixed(0)} MiB ` +
    `over the ${before.toFixed(0)} MiB before (bound 512), closed: ${closedSince(logged)}`);
  c.socket.destroy();
  await afterLoads('it closed');
}

if (runs('asset-batches-40')) {
  // The slow call well within the API client's 20 s, so that it is answered.
  await scriptLargeAssets(5000);
  const before = rssMib(app.pid);
  const logged = closesBy();
  const batchers = (await clients(40, '2025-03-26')).map(watchClose);
  const ask = [];
  for (let i = 0; i < 25; i++) ask.push(listAssets(i + 1, 100));
  ask.push(JSON.stringify({ jsonrpc: '2.0', id: 99, method: 'tools/call', params: { name: 'get_run', arguments: { runId: 'r1' } } }));
  const began = performance.now();
  const { peak, result } = await peakWhile(app.pid, async () => {
    const answers = batchers.map((c) => firstLine(c));
    for (const c of batchers) c.socket.write(`[${ask.join(',')}]\n`);
    return Promise.all(answers);
  });
  const seconds = (performance.now() - began) / 1000;
  const isWhole = (line) => {
    try {
      const all = JSON.parse(line);
      return all.length === 26 && all.every((a) => a.result && a.result.isError === false);
    } catch { return false; }
  };
  const whole = result.filter(isWhole).length;
  const other = result.find((line) => !isWhole(line));
  console.log(`40 batches of 25 list_assets of ~2 MiB answers and a slow call, read: peak +${(peak - before).toFixed(0)} MiB ` +
    `over the ${before.toFixed(0)} MiB before (bound 512), ${whole} of 40 answered whole in ${seconds.toFixed(0)} s, ` +
    `closed: ${closedSince(logged)}`);
  if (other !== undefined) {
    let why = 'closed';
    if (other !== null) {
      try {
        const all = JSON.parse(other);
        const wrong = all.find((a) => !(a.result && a.result.isError === false));
        why = `${all.length} answers, ${wrong ? JSON.stringify(wrong).slice(0, 300) : 'each ok'}`;
      } catch (e) { why = `${other.length} bytes that do not read: ${e.message}`; }
    }
    console.log(`  one not whole: ${why}`);
  }
  for (const c of batchers) c.socket.destroy();
  await afterLoads('they closed');
}

if (runs('overflowed-batch')) {
  await scriptLargeAssets();
  const before = rssMib(app.pid);
  const c = watchClose(await client('2025-03-26'));
  const ask = Array.from({ length: 300 }, (_, i) => listAssets(i + 1, 100));
  const { peak, result } = await peakWhile(app.pid, async () => {
    const answer = firstLine(c);
    c.socket.write(`[${ask.join(',')}]\n`);
    return answer;
  });
  const refused = result !== null && result.includes('send its requests in smaller batches');
  c.socket.destroy();
  console.log(`a batch of 300 list_assets of ~2 MiB answers: ${refused ? 'refused' : 'NOT REFUSED'}, peak ` +
    `+${(peak - before).toFixed(0)} MiB over the ${before.toFixed(0)} MiB before (bound 512)`);
  await afterLoads('its connection closed');
}

// 1,000 lines of about 1 MB never ended, written at once rather than one after another.
if (runs('lines-together-1000')) {
  const before = rssMib(app.pid);
  const logged = closesBy();
  const head = Buffer.from('{"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":"');
  const body = Buffer.alloc(1000055 - head.length, 'x');
  const lines = (await clients(1000)).map(watchClose);
  const { peak } = await peakWhile(app.pid, async () => {
    for (const c of lines) {
      c.socket.write(head);
      c.socket.write(body);
    }
    await pause(15000);
  });
  console.log(`1,000 unended lines of 1,000,055 bytes written at once: peak +${(peak - before).toFixed(0)} MiB over the ` +
    `${before.toFixed(0)} MiB before (bound 512), closed in 15 s: ${closedSince(logged)}`);
  for (const c of lines) c.socket.destroy();
  await afterLoads('they closed');
}

// A newcomer, the bridge and the browser's host beside 1,000 clients that stay: idle ones initialized
// a moment before, and ones each holding a begun line fed a byte every 20 s.
async function newcomers() {
  const fresh = await answeredWithin();
  const bridge = await bridgeAnswer();
  const host = await hostAnswer();
  return `a new client's initialize and ping in ${fresh.ms.toFixed(0)} ms (${fresh.ok ? 'ok' : 'WRONG'}), the bridge's ` +
    `initialize in ${bridge.ms.toFixed(0)} ms (${bridge.ok ? 'ok' : 'WRONG: ' + bridge.err}), the host's in ` +
    `${host.ms.toFixed(0)} ms (${host.ok ? 'ok' : 'WRONG: ' + host.err}); bound 5,000 ms each`;
}

if (runs('idle-1000-fresh')) {
  console.log(`alone: ${await newcomers()}`);
  const logged = closesBy();
  const idle = (await clients(1000)).map(watchClose);
  console.log(`beside 1,000 idle clients initialized a moment before: ${await newcomers()}; closed: ${closedSince(logged)}`);
  for (const c of idle) c.socket.destroy();
  await pause(2000);
}

if (runs('trickling-1000')) {
  const logged = closesBy();
  const lines = (await clients(1000)).map(watchClose);
  for (const c of lines) c.socket.write('{"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":"');
  const feeding = setInterval(() => { for (const c of lines) if (!isClosed(c)) c.socket.write('x'); }, 20000);
  await pause(8000);
  console.log(`beside 1,000 begun lines fed a byte every 20 s: ${await newcomers()}; closed: ${closedSince(logged)}`);
  clearInterval(feeding);
  for (const c of lines) c.socket.destroy();
  await pause(2000);
}

// Pings sent every 10 ms whatever has been answered, each timed from its write to its answer.
async function pingsEvery10ms(ms) {
  const c = await client();
  const sentAt = new Map();
  const times = [];
  (async () => {
    for await (const line of { [Symbol.asyncIterator]: () => c.lines }) {
      const id = Number(/"id":(\d+)/.exec(line)?.[1]);
      if (sentAt.has(id)) times.push(performance.now() - sentAt.get(id));
      sentAt.delete(id);
    }
  })().catch(() => {});
  const until = performance.now() + ms;
  for (let id = 1; performance.now() < until; id++) {
    sentAt.set(id, performance.now());
    c.socket.write(pingLine(id));
    await pause(10);
  }
  await pause(500);
  c.socket.destroy();
  times.sort((a, b) => a - b);
  return { p50: times[Math.floor(times.length / 2)], p99: times[Math.min(times.length - 1, Math.floor(times.length * 0.99))],
    n: times.length };
}

if (runs('pings-beside-huge-lines')) {
  const alone = await pingsEvery10ms(5000);
  const sender = `
    const { connect } = require('node:net');
    const socket = connect(process.argv[1]);
    socket.on('error', () => process.exit(0));
    socket.resume();
    const head = '{"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":"';
    const line = Buffer.from(head + 'a'.repeat(60 * 1024 * 1024 - head.length) + '"}}\\n');
    socket.write(${JSON.stringify(initialize('bounds'))});
    const again = () => { if (socket.write(line)) setImmediate(again); else socket.once('drain', again); };
    again();`;
  const senders = [];
  for (let i = 0; i < 4; i++) senders.push(spawn(process.execPath, ['-e', sender, socketPath], { stdio: 'ignore' }));
  await pause(3000);
  const beside = await pingsEvery10ms(8000);
  for (const s of senders) s.kill();
  console.log(`pings every 10 ms beside four processes sending 60 MiB lines: p50 ${beside.p50.toFixed(2)} ms, ` +
    `p99 ${beside.p99.toFixed(2)} ms (bound 5; ${beside.n} answered); alone p50 ${alone.p50.toFixed(2)} ms, ` +
    `p99 ${alone.p99.toFixed(2)} ms`);
}

await stop();
process.exit(0);
