// The review's shelf tools seen by the public TypeScript SDK client, through the real `quorvel --mcp`
// bridge, against the fake API server: the test host's state is signed in to it with a saved session.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSignedIn } from './signed_in_host.mjs';

let run;
let client;

const card = (id) => ({
  activity: {
    id, leadId: 'l1', leadUrl: 'https://www.linkedin.com/in/ada', kind: 'post',
    url: `https://www.linkedin.com/feed/update/${id}`, media: { images: [] }, tags: [], createdAt: 1,
  },
  schedules: [], engagements: [], responses: [],
});

const sentTo = async (prefix) => (await run.requests()).filter((r) => r.target.startsWith(prefix)).map((r) => r.target);

before(async () => {
  run = await startSignedIn('quorvel-mcp-review-');
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
});

test('review asks for the waiting shelf with shelf, importance, from and limit in order', async () => {
  await run.script([
    { method: 'GET', path: '/v1/orgs/o1/review/cards',
      replies: [{ status: 200, body: { cards: [card('a2'), card('a1')], next: 'a0' } }] },
  ]);
  const result = await client.callTool({ name: 'review', arguments: { limit: 0, cursor: 'a 1', importance: 'high' } });
  assert.equal(result.isError, false);
  assert.deepEqual(result.structuredContent.activities.map((c) => c.activity.id), ['a2', 'a1']);
  assert.equal(result.structuredContent.next, 'a0');
  assert.deepEqual(JSON.parse(result.content[0].text), result.structuredContent);
  assert.deepEqual(await sentTo('/v1/orgs/o1/review/cards'),
    ['/v1/orgs/o1/review/cards?shelf=waiting&importance=high&from=a%201&limit=1']);
});

test('count_to_review fails whole when one shelf cannot be counted', async () => {
  const counts = (shelf, reply) => ({ method: 'GET', path: `/v1/orgs/o1/review/counts?shelf=${shelf}`, replies: [reply] });
  await run.script([
    counts('waiting', { status: 200, body: { high: 2, medium: 5, low: 1 } }),
    counts('snoozed', { status: 200, body: { high: 1, medium: 2, low: 0 } }),
    counts('archived', { status: 400, body: { error: 'The server is busy.' } }),
  ]);
  const result = await client.callTool({ name: 'count_to_review', arguments: {} });
  assert.equal(result.isError, true);
  assert.deepEqual(result.content, [{ type: 'text', text: 'The server is busy.' }]);
  assert.equal(result.structuredContent, undefined);
});
