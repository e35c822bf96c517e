// Objects of many members measured from outside, on the real executable started hidden against the
// fake API, each beside its floor in the same run: a line of the same length whose values stand in an
// array. A ping line of one object of many distinct members (64 KiB, 1 MiB), read strictly, and with a
// member given twice, read again leniently for the refusal's id; a ping of another client beside four
// clients sending such 64 KiB lines back to back; a 60 MiB line of 5.7 million members; and
// `list_assets` over an answer one of whose members holds 80,000 members. Then a walk past its bytes:
// `retry_schedules` over pages that each hold one schedule of a 1 MiB comment, without end, the
// application's peak and its memory 10 s after beside the start's.
//
//   node tests/bench/mcp_members.mjs build/dev/quorvel build/dev/quorvel_fake_api
// (needs a display: DISPLAY, an Xvfb of its own for instance). MEMBERS_PARTS=lines,pings,huge,assets,walk
// (the default) runs those parts alone.

import { setTimeout as pause } from 'node:timers/promises';
import { peakWhile, rssMib, startHidden } from './mcp_outside.mjs';

const [executable, fakeProgram] = process.argv.slice(2);
if (!executable || !fakeProgram || !process.env.DISPLAY) {
  console.error('usage: DISPLAY=… node mcp_members.mjs QUORVEL FAKE_API');
  process.exit(2);
}

const parts = new Set((process.env.MEMBERS_PARTS || 'lines,pings,huge,assets,walk').split(','));

// n members of distinct names, the last given again when `twice`, as an object's text; and as the
// floor, the same names and values one after another in an array.
// Names of `width` digits in `base`.
const nameOf = (i, width, base) => i.toString(base).padStart(width, '0');
function members(n, twice = false, width = 6, base = 10) {
  const parts = [];
  for (let i = 0; i < n; i++) parts.push(`"${nameOf(i, width, base)}":0`);
  if (twice) parts.push(`"${nameOf(n - 1, width, base)}":1`);
  return '{' + parts.join(',') + '}';
}
function floorOf(n, width = 6, base = 10) {
  const parts = [];
  for (let i = 0; i < n; i++) parts.push(`"${nameOf(i, width, base)}",0`);
  return '[' + parts.join(',') + ']';
}
const ping = (params, id = 1) => `{"jsonrpc":"2.0","method":"ping","params":{"x":${params}},"id":${id}}\n`;

// The median of `runs` lines each timed from its write to its answer, and the last answer.
async function timed(c, line, runs) {
  const times = [];
  let answer = '';
  for (let i = 0; i < runs; i++) {
    const began = performance.now();
    c.socket.write(line);
    answer = (await c.lines.next()).value;
    times.push(performance.now() - began);
  }
  times.sort((a, b) => a - b);
  return { ms: times[Math.floor(times.length / 2)], answer };
}

const { api, app, client, stop } = await startHidden(executable, fakeProgram, 'members');
const c = await client();

const pong = '{"jsonrpc":"2.0","id":1,"result":{}}';
// The 64 KiB line is read on the sockets' thread, the 1 MiB one on the longer lines' pool.
for (const [name, n, width, bound] of parts.has('lines') ? [['64 KiB', 5953, 5, 5], ['1 MiB', 95227, 6, 200]] : []) {
  const strict = ping(members(n, false, width));
  const floor = ping(floorOf(n, width));
  const lenient = ping(members(n, true, width));
  const runs = n > 10000 ? 7 : 31;
  const f = await timed(c, floor, runs);
  const s = await timed(c, strict, runs);
  const l = await timed(c, lenient, runs);
  const refused = l.answer.includes(`duplicate field \`${nameOf(n - 1, width, 10)}\``) && l.answer.includes('"id":1');
  console.log(`${name} line (${strict.length} bytes) of ${n} members: ${s.ms.toFixed(2)} ms (${s.answer === pong ? 'ok' : 'WRONG'}, ` +
    `bound ${bound}); read again leniently past a member given twice ${l.ms.toFixed(2)} ms (${refused ? 'refused by name' : 'WRONG'}, ` +
    `bound 200); the array floor ${f.ms.toFixed(2)} ms`);
}

// Another client's pings every 10 ms beside four clients sending 64 KiB lines of many members back to back.
async function pingsFor(ms) {
  const p = await client();
  const times = [];
  const until = performance.now() + ms;
  while (performance.now() < until) {
    const began = performance.now();
    p.socket.write(ping('{}', 2));
    await p.lines.next();
    times.push(performance.now() - began);
    await pause(10);
  }
  p.socket.destroy();
  times.sort((a, b) => a - b);
  return { p50: times[Math.floor(times.length / 2)], p99: times[Math.min(times.length - 1, Math.floor(times.length * 0.99))] };
}
async function pingsBeside(text) {
  const line = Buffer.from(text);
  const senders = [];
  let stop = false;
  let sent = 0;
  for (let i = 0; i < 4; i++) {
    const s = await client();
    (async () => {
      while (!stop) {
        s.socket.write(line);
        sent++;
        await s.lines.next();
      }
    })().catch(() => {});
    senders.push(s);
  }
  const times = await pingsFor(6000);
  stop = true;
  for (const s of senders) s.socket.destroy();
  return { ...times, sent };
}
if (parts.has('pings')) {
  const alone = await pingsFor(3000);
  const floor = await pingsBeside(ping(floorOf(5953, 5)));
  const beside = await pingsBeside(ping(members(5953, false, 5)));
  console.log(`a ping beside 4 senders of 64 KiB lines of 5,953 members (${beside.sent} sent): p50 ${beside.p50.toFixed(2)} ms, ` +
    `p99 ${beside.p99.toFixed(2)} ms (bound 10); beside 4 senders of the array floor (${floor.sent} sent): ` +
    `p50 ${floor.p50.toFixed(2)} ms, p99 ${floor.p99.toFixed(2)} ms; alone p50 ${alone.p50.toFixed(2)} ms, p99 ${alone.p99.toFixed(2)} ms`);
}

// A 60 MiB line of 5.7 million members: answered, read or refused by what a message may take.
if (parts.has('huge')) {
  const n = 5_700_000;
  const huge = ping(members(n, false, 6, 36));
  const floor = ping(floorOf(n, 6, 36));
  const f = await timed(c, floor, 1);
  const h = await timed(c, huge, 1);
  console.log(`a ${(huge.length / 1048576).toFixed(0)} MiB line of ${n} members: answered in ${(h.ms / 1000).toFixed(2)} s ` +
    `(bound 10): ${h.answer.slice(0, 110)}; the array floor ${(f.ms / 1000).toFixed(2)} s`);
}

// list_assets over an answer one of whose members holds 80,000 members, beside one holding an array.
async function routes(list) {
  const r = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes: list }) });
  if (!r.ok) throw new Error(`the fake refused the routes: ${r.status}`);
}
async function route(body) {
  const script = { routes: [{ method: 'GET', path: '/v1/orgs/o1/assets', replies: [{ status: 200, body }] }] };
  const r = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify(script) });
  if (!r.ok) throw new Error(`the fake refused the route: ${r.status}`);
}
if (parts.has('assets')) {
  const call = '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_assets","arguments":{}}}\n';
  await route(`{"assets":[],"next":null,"extra":${floorOf(80000)}}`);
  const f = await timed(c, call, 5);
  await route(`{"assets":[],"next":null,"extra":${members(80000)}}`);
  const m = await timed(c, call, 5);
  console.log(`list_assets over an answer of a member of 80,000 members: ${m.ms.toFixed(1)} ms ` +
    `(${m.answer.includes('"isError":false') ? 'ok' : 'WRONG: ' + m.answer.slice(0, 200)}, bound 1000); ` +
    `the array floor ${f.ms.toFixed(1)} ms`);
}

if (parts.has('walk')) {
  // 200 pages of the failed schedules, each naming the next; the others are empty.
  const comment = 'w'.repeat(1024 * 1024);
  const page = (i) => JSON.stringify({
    schedules: [{ id: `f${i}`, proposalId: `p${i}`, part: 'comment', text: comment, dueAt: 1, status: 'failed',
                  engagementId: null, error: null, createdAt: 1, updatedAt: 1 }],
    activities: [], next: `c${i + 1}`,
  });
  const list = [];
  for (let i = 0; i < 200; i++) {
    const from = i === 0 ? '' : `&from=c${i}`;
    list.push({ method: 'GET', path: `/v1/orgs/o1/schedules?status=failed${from}&limit=100`, replies: [{ status: 200, body: page(i) }] });
  }
  for (const status of ['scheduled', 'sending'])
    list.push({ method: 'GET', path: `/v1/orgs/o1/schedules?status=${status}&limit=100`,
                replies: [{ status: 200, body: '{"schedules":[],"activities":[],"next":null}' }] });
  await routes(list);
  await pause(2000);
  const start = rssMib(app.pid);
  const call = '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"retry_schedules","arguments":{"schedules":{"from":"all"}}}}\n';
  const { peak, result: w } = await peakWhile(app.pid, () => timed(c, call, 1), 50);
  await pause(10000);
  const after = rssMib(app.pid);
  const requests = await (await fetch(`${api}/_fake/requests`)).json();
  const pages = requests.filter((r) => r.target.includes('status=failed')).length;
  console.log(`retry_schedules over pages of a 1 MiB schedule: ${pages} pages read in ${(w.ms / 1000).toFixed(2)} s, ` +
    `peak +${(peak - start).toFixed(0)} MiB (bound 512), 10 s after +${(after - start).toFixed(0)} MiB (bound 128): ` +
    `${w.answer.slice(0, 160)}`);
}

c.socket.destroy();
await stop();
process.exit(0);
