// The schedule and engagement tools seen by the public TypeScript SDK client, through the real
// `quorvel --mcp` bridge, against the application's state signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSignedIn } from './signed_in_host.mjs';

const activity = (id, kind = 'post') => ({
  id, leadId: 'l1', leadUrl: 'https://www.linkedin.com/in/ada', kind,
  url: `https://www.linkedin.com/feed/update/urn:li:activity:${id}`, media: { images: [] }, tags: [], createdAt: 1,
});
const card = (id, kind) => ({
  activity: activity(id, kind), proposal: null, schedules: [], engagements: [], responses: [],
});

let run;
let client;

before(async () => {
  run = await startSignedIn('quorvel-mcp-schedules-');
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
});

test('schedule_engagement sends now as a query and the engagement with its three keys', async () => {
  await run.script([
    { method: 'POST', path: '/v1/orgs/o1/activities/a%2F1/schedules', replies: [{ status: 200, body: {} }] },
    { method: 'POST', path: '/v1/orgs/o1/activities/cards', replies: [{ status: 200, body: { cards: [card('a/1')] } }] },
  ]);
  const scheduled = await client.callTool({
    name: 'schedule_engagement', arguments: { activityId: 'a/1', engage: { reaction: 'like', repost: false }, now: true },
  });
  assert.equal(scheduled.isError, false, scheduled.content[0].text);
  assert.equal(scheduled.structuredContent.activity.id, 'a/1');
  const sent = (await run.requests()).filter((r) => r.target.startsWith('/v1/orgs/o1/activities/a%2F1/schedules'));
  assert.deepEqual(sent.map((r) => r.target), ['/v1/orgs/o1/activities/a%2F1/schedules?now=true']);
  assert.equal(sent[0].body, '{"reaction":"like","repost":false,"comment":null}');
});

test('record_engagement answers a conflict with the sentence of the part sent, as an error result', async () => {
  await run.script([
    { method: 'POST', path: '/v1/orgs/o1/activities/cards', replies: [{ status: 200, body: { cards: [card('c1', 'comment')] } }] },
    { method: 'POST', path: '/v1/orgs/o1/activities/c1/engagements', replies: [{ status: 409, body: { error: 'exists' } }] },
  ]);
  const refused = await client.callTool({
    name: 'record_engagement', arguments: { activityId: 'c1', made: { part: 'repost' } },
  });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text, "a lead's comment only gets a reply: it cannot be reacted to or reposted");
  const conflict = await client.callTool({
    name: 'record_engagement', arguments: { activityId: 'c1', made: { part: 'comment', text: ' Thanks! ' } },
  });
  assert.equal(conflict.isError, true);
  assert.equal(conflict.content[0].text, 'this comment is recorded already');
});

test('retry_schedules of all retries the failures worth retrying and answers them', async () => {
  const schedule = (id, proposalId, status) => ({
    id, proposalId, part: 'repost', dueAt: 1, status, engagementId: null, error: null, createdAt: 1, updatedAt: 1,
  });
  const page = (schedules) => ({ status: 200, body: { schedules, activities: [], next: null } });
  await run.script([
    { method: 'GET', path: '/v1/orgs/o1/schedules?status=failed&limit=100',
      replies: [page([schedule('f1', 'p1', 'failed'), schedule('f2', 'p1', 'failed'), schedule('f3', 'p2', 'failed')])] },
    { method: 'GET', path: '/v1/orgs/o1/schedules?status=scheduled&limit=100', replies: [page([schedule('w1', 'p2', 'scheduled')])] },
    { method: 'GET', path: '/v1/orgs/o1/schedules?status=sending&limit=100', replies: [page([])] },
    { method: 'POST', path: '/v1/orgs/o1/schedules/f1/retry', replies: [{ status: 200, body: {} }] },
  ]);
  const retried = await client.callTool({ name: 'retry_schedules', arguments: { schedules: { from: 'all' } } });
  assert.equal(retried.isError, false, retried.content[0].text);
  assert.deepEqual(retried.structuredContent, { done: ['f1'], skipped: [], remaining: 0 });
});
