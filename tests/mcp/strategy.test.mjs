// The strategy tools seen by the public TypeScript SDK client, through the real `quorvel --mcp`
// bridge, against the real window application started with "--hidden" on the test display in a
// HOME of its own, signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { startWindowApp, stopWindowApp } from './window_app.mjs';

const sourceDir = process.env.QUORVEL_SOURCE_DIR;
const skip = !process.env.DISPLAY && 'the window application needs a display';

const pinned = JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden/mcp.strategy_tools.json'), 'utf8')).tools;

let started;

async function script(routes) {
  const answer = await fetch(`${started.api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
  assert.equal(answer.status, 200);
}
const requests = async () => (await fetch(`${started.api}/_fake/requests`)).json();

before(async () => {
  if (skip) return;
  started = await startWindowApp({ prefix: 'quorvel-mcp-strategy-', clientName: 'claude-ai' });
});

after(async () => {
  await stopWindowApp(started);
});

test('lists the twenty strategy tools as their golden listing pins them', { skip }, async () => {
  assert.equal(pinned.length, 20);
  const { tools } = await started.client.listTools();
  const listed = new Map(tools.map((t) => [t.name, t]));
  for (const tool of pinned) assert.deepEqual(listed.get(tool.name), tool, tool.name);
});

test('set_org_strategy_item reads the draft once and saves it whole once', { skip }, async () => {
  const draft = (strategy) => ({ strategy, basedOn: 'v3', updatedBy: 'u1', updatedAt: 1792000000000 });
  const before = { goals: [{ what: 'demos', measure: null }] };
  await script([
    { method: 'GET', path: '/v1/orgs/o1/strategy/draft', replies: [{ status: 200, body: draft(before) }] },
    { method: 'PUT', path: '/v1/orgs/o1/strategy/draft', replies: [{ status: 200, body: draft(before) }] },
  ]);
  const set = await started.client.callTool({
    name: 'set_org_strategy_item',
    arguments: { item: { kind: 'goal', value: { what: 'hires', measure: '4 a year' } } },
  });
  assert.equal(set.isError, false, set.content[0].text);
  assert.deepEqual(set.structuredContent.draft.basedOn, 'v3');
  const sent = (await requests()).filter((r) => r.target.startsWith('/v1/orgs/o1/strategy'));
  assert.deepEqual(sent.map((r) => `${r.method} ${r.target}`),
    ['GET /v1/orgs/o1/strategy/draft', 'PUT /v1/orgs/o1/strategy/draft']);
  assert.deepEqual(JSON.parse(sent[1].body).goals,
    [{ what: 'demos', measure: null }, { what: 'hires', measure: '4 a year' }]);
});
