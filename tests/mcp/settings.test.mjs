// The setting tools seen by the public TypeScript SDK client, through the real `quorvel --mcp`
// bridge, against the application's state signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSignedIn } from './signed_in_host.mjs';

// What the server answers a change with: the settings as they stand after it.
const orgSettings = {
  runBudgetCents: 5000, postsPerLead: 2, collectComments: false, autoRunSince: null,
  importance: { high: null, medium: null, low: null }, defaultOwnerId: null, mockZezarir: false, secrets: {},
};
const memberSettings = {
  model: 'claude-sonnet-5-5', effort: 'high', autoReact: false, autoRepost: false, scheduling: true, advanced: false,
  timeZone: 'UTC', folders: [], pace: { minGapMinutes: 10, maxGapMinutes: 20, strikes: 0 },
};

let run;
let client;

before(async () => {
  run = await startSignedIn('quorvel-mcp-settings-');
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
});

const sent = async (method, target) =>
  (await run.requests()).filter((r) => r.method === method && r.target === target).map((r) => JSON.parse(r.body));

test('a setter sends its one key and answers Saved., or its range sentence with nothing sent', async () => {
  await run.script([
    { method: 'PUT', path: '/v1/orgs/o1/settings', replies: [{ status: 200, body: orgSettings }] },
    { method: 'PUT', path: '/v1/orgs/o1/me/settings', replies: [{ status: 200, body: memberSettings }] },
  ]);
  const saved = await client.callTool({ name: 'set_run_budget', arguments: { cents: 5000 } });
  assert.equal(saved.isError, false, saved.content[0].text);
  assert.deepEqual(saved.structuredContent, { message: 'Saved.' });
  const limit = await client.callTool({ name: 'set_daily_limit', arguments: {} });
  assert.deepEqual(limit.structuredContent, { message: 'Saved.' });

  const over = await client.callTool({ name: 'set_run_budget', arguments: { cents: 5001 } });
  assert.equal(over.isError, true);
  assert.equal(over.content[0].text, 'the run budget is at most $50.00 a run');
  const effort = await client.callTool({ name: 'set_effort', arguments: { effort: 'maximum' } });
  assert.equal(effort.isError, true);
  assert.equal(effort.content[0].text, 'failed to deserialize parameters: unknown variant `maximum`, expected one of '
    + '`low`, `medium`, `high`, `xhigh`, `max`');

  assert.deepEqual(await sent('PUT', '/v1/orgs/o1/settings'), [{ runBudgetCents: 5000 }]);
  assert.deepEqual(await sent('PUT', '/v1/orgs/o1/me/settings'), [{ dailyLimit: null }]);
});
