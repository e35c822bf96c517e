// The stage tools seen by the public TypeScript SDK client, through the real `quorvel --mcp` bridge,
// against the application's state signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { sourceDir, startSignedIn } from './signed_in_host.mjs';

const golden = JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden/mcp.stage_tools.json'), 'utf8'));
const settings = {
  runBudgetCents: 0, postsPerLead: 1, collectComments: false, autoRunSince: null,
  importance: { high: null, medium: null, low: null }, defaultOwnerId: null, mockZezarir: false, secrets: {},
};
const rule = { warm: { windowDays: 30, signals: 2, comments: 3 }, cold: { comments: 5, silenceDays: 45 }, inviteDays: 30 };

let run;
let client;

before(async () => {
  run = await startSignedIn('quorvel-mcp-stages-');
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
});

test('lists the eight stage tools as their golden listing pins them', async () => {
  assert.equal(golden.tools.length, 8);
  const { tools } = await client.listTools();
  const listed = new Map(tools.map((t) => [t.name, t]));
  for (const tool of golden.tools) assert.deepEqual(listed.get(tool.name), tool, tool.name);
});

test('get_lead_stage answers the stage, and an empty id is refused before any request', async () => {
  const stage = {
    stage: 'invited', reason: { rule: 'invitation-pending', since: 1793000000000 }, line: 'Invited a week ago.',
    since: 1793000000000, computedAt: 1793600000000, connections: [], marks: [],
    history: [{ fromStage: null, toStage: 'invited', changedAt: 1793000000000 }],
  };
  await run.script([
    { method: 'GET', path: '/v1/orgs/o1/leads/a%2Fb/stage', replies: [{ status: 200, body: stage }] },
  ]);
  const read = await client.callTool({ name: 'get_lead_stage', arguments: { leadId: 'a/b' } });
  assert.equal(read.isError, false, read.content[0].text);
  assert.deepEqual(read.structuredContent, stage);
  assert.deepEqual(JSON.parse(read.content[0].text), stage);

  const before = (await run.requests()).length;
  const refused = await client.callTool({ name: 'get_lead_stage', arguments: { leadId: '' } });
  assert.equal(refused.isError, true);
  assert.match(refused.content[0].text, /^failed to deserialize parameters: .*an id is never empty/);
  assert.equal((await run.requests()).length, before);
});

test('set_lead_marks answers Marked. and set_stage_rule Saved., each sending what was asked', async () => {
  await run.script([
    { method: 'PUT', path: '/v1/orgs/o1/leads/l%201/marks/messaged', replies: [{ status: 204 }] },
    { method: 'PUT', path: '/v1/orgs/o1/settings', replies: [{ status: 200, body: settings }] },
  ]);
  const marked = await client.callTool({ name: 'set_lead_marks', arguments: { leadIds: ['l 1'], mark: 'messaged' } });
  assert.equal(marked.isError, false, marked.content[0].text);
  assert.deepEqual(marked.structuredContent, { message: 'Marked.' });
  const saved = await client.callTool({ name: 'set_stage_rule', arguments: { stageRule: rule } });
  assert.deepEqual(saved.structuredContent, { message: 'Saved.' });
  const put = (await run.requests()).filter((r) => r.method === 'PUT');
  assert.deepEqual(put.map((r) => [r.target, JSON.parse(r.body)]), [
    ['/v1/orgs/o1/leads/l%201/marks/messaged', {}],
    ['/v1/orgs/o1/settings', { stageRule: rule }],
  ]);
});

test('record_connections refuses more than 500 readings as a tool error', async () => {
  const readings = Array.from({ length: 501 }, (_, i) => ({
    leadUrl: `https://www.linkedin.com/in/p${i}`, state: 'connected', source: 'page', seenAt: 1795348800000,
  }));
  const refused = await client.callTool({ name: 'record_connections', arguments: { readings } });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text, 'send at most 500 readings at once');
  assert.equal(refused.structuredContent, undefined);
});
