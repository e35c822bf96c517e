// The proposal and lead note tools seen by the public TypeScript SDK client, through the real
// `quorvel --mcp` bridge, against the application's state signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSignedIn } from './signed_in_host.mjs';

const proposal = {
  id: 'p/1', activityId: 'a1', kind: 'comment', status: 'written', choices: [], suggestion: null, error: null,
  createdAt: 1, updatedAt: 2,
};

let run;
let client;

before(async () => {
  run = await startSignedIn('quorvel-mcp-proposals-');
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
});

async function sentSince(count) {
  return (await run.requests()).slice(count).map((r) => [r.method, r.target, r.body]);
}

test('revise_proposal takes a choice as [text, reason] and refuses one of a single value', async () => {
  await run.script([
    { method: 'PUT', path: '/v1/orgs/o1/proposals/p%2F1/choices', replies: [{ status: 200, body: proposal }] },
  ]);
  const start = (await run.requests()).length;
  const refused = await client.callTool({
    name: 'revise_proposal',
    arguments: { proposalId: 'p/1', choices: [['only text'], ['b', 'r'], ['c', 'r']], pick: 1 },
  });
  assert.equal(refused.isError, true);
  assert.equal(
    refused.content[0].text,
    'failed to deserialize parameters: invalid length 1, expected struct Revised with 2 elements',
  );
  assert.deepEqual(await sentSince(start), []);

  const revised = await client.callTool({
    name: 'revise_proposal',
    arguments: { proposalId: 'p/1', choices: [[' Well said ', 'Short.'], { text: 'b', reason: '' }, ['c', 'r']], pick: 3 },
  });
  assert.equal(revised.isError, false, revised.content[0].text);
  assert.deepEqual(revised.structuredContent, proposal);
  const [[method, target, body]] = await sentSince(start);
  assert.deepEqual([method, target, JSON.parse(body)], [
    'PUT', '/v1/orgs/o1/proposals/p%2F1/choices',
    { choices: [{ text: 'Well said', reason: 'Short.' }, { text: 'b', reason: '' }, { text: 'c', reason: 'r' }], pick: 3 },
  ]);
});

test('retry_proposal and remove_lead_note answer changed false when the server finds nothing to do', async () => {
  await run.script([
    { method: 'POST', path: '/v1/orgs/o1/proposals/p2/retry', replies: [{ status: 409, body: { error: 'Written already.' } }] },
    { method: 'DELETE', path: '/v1/orgs/o1/notes/n%201', replies: [{ status: 404, body: { error: 'No such note.' } }] },
  ]);
  const start = (await run.requests()).length;
  const retried = await client.callTool({ name: 'retry_proposal', arguments: { proposalId: 'p2' } });
  assert.equal(retried.isError, false, retried.content[0].text);
  assert.deepEqual(retried.structuredContent, { changed: false });
  const removed = await client.callTool({ name: 'remove_lead_note', arguments: { noteId: 'n 1' } });
  assert.equal(removed.isError, false, removed.content[0].text);
  assert.deepEqual(removed.structuredContent, { changed: false });
  assert.deepEqual(await sentSince(start), [
    ['POST', '/v1/orgs/o1/proposals/p2/retry', '{}'],
    ['DELETE', '/v1/orgs/o1/notes/n%201', ''],
  ]);
});
