// A call the public TypeScript SDK client cancels, through the real `quorvel --mcp` bridge: the SDK's
// AbortSignal sends notifications/cancelled, the application abandons the server call in flight,
// and no late answer reaches the client; a client that closes its connection stops its call the same way.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as pause } from 'node:timers/promises';
import { startSignedIn } from './signed_in_host.mjs';
import { logEntries } from './log_file.mjs';

const run = '/v1/orgs/o1/runs/r1';
const aRun = { id: 'r1', trigger: 'manual', status: 'succeeded', startedAt: 1, finishedAt: 2 };

let host;
let client;
const errors = [];

// Waits on a condition, looked at again every few milliseconds, for as long as the run allows.
async function until(check) {
  for (;;) {
    const met = await check();
    if (met) return met;
    await pause(20);
  }
}

const held = (requests) => requests.filter((r) => r.method === 'GET' && r.target === run);

const cancellations = () => logEntries(host.dataFolder).filter((e) => e.event === 'mcp-cancelled');

// The read of the run held after `reads` others, once abandoned on the server, and the call logged as
// cancelled after `logged` others.
async function stopped(reads, logged) {
  const seen = await until(async () => {
    const found = held(await host.requests());
    return found[reads]?.abandoned ? found[reads] : null;
  });
  assert.equal(seen.abandoned, true);
  const entry = await until(() => cancellations()[logged]);
  assert.equal(entry.message, 'get_run');
  return entry;
}

before(async () => {
  host = await startSignedIn('quorvel-mcp-cancel-');
  client = await host.connect('claude-ai');
  client.onerror = (error) => errors.push(error);
  await host.script([
    { method: 'GET', path: run, replies: [{ status: 200, body: aRun, hold: 'run' }] },
    { method: 'GET', path: `${run}/scrapes`, replies: [{ status: 200, body: { scrapes: [], next: null } }] },
  ]);
});

after(async () => {
  await host?.stop();
});

test('a call aborted through the SDK is abandoned on the server and never answered', async () => {
  const controller = new AbortController();
  const call = client.callTool({ name: 'get_run', arguments: { runId: 'r1' } }, undefined, { signal: controller.signal });
  await until(async () => held(await host.requests()).length === 1);
  controller.abort('The user pressed stop.');
  await assert.rejects(call);
  assert.equal((await stopped(0, 0)).context.reason, 'The user pressed stop.');

  // Once the held answer is let go, a second call is answered, and the first one's never comes.
  assert.equal((await fetch(`${host.api}/_fake/release/run`, { method: 'POST' })).status, 200);
  const again = await client.callTool({ name: 'get_run', arguments: { runId: 'r1' } });
  assert.equal(again.isError, false, again.content?.[0]?.text);
  assert.equal(again.structuredContent.run.id, 'r1');
  await client.ping();
  assert.deepEqual(errors.map(String), []);
});

test('a client that closes its connection stops its call in flight', async () => {
  await host.script([
    { method: 'GET', path: run, replies: [{ status: 200, body: aRun, hold: 'closing' }] },
    { method: 'GET', path: `${run}/scrapes`, replies: [{ status: 200, body: { scrapes: [], next: null } }] },
  ]);
  const closing = await host.connect('claude-ai');
  closing.onerror = () => {};
  const reads = held(await host.requests()).length;
  const logged = cancellations().length;
  const call = closing.callTool({ name: 'get_run', arguments: { runId: 'r1' } }).catch(() => null);
  await until(async () => held(await host.requests()).length === reads + 1);
  await closing.close();
  await call;
  assert.equal((await stopped(reads, logged)).context.reason, 'the client closed the connection');
  assert.equal((await fetch(`${host.api}/_fake/release/closing`, { method: 'POST' })).status, 200);
});
