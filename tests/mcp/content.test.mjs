// The content tools seen by the public TypeScript SDK client, through the real `quorvel --mcp`
// bridge, against the real window application started with "--hidden" on the test display in a
// HOME of its own, signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { startWindowApp, stopWindowApp } from './window_app.mjs';

const sourceDir = process.env.QUORVEL_SOURCE_DIR;
const skip = !process.env.DISPLAY && 'the window application needs a display';

const pinned = JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden/mcp.content_tools.json'), 'utf8')).tools;
const idea = (id, extra = {}) => ({
  id, groupId: 'g1', position: 0, body: 'Why we hire slowly', createdBy: 'u1',
  tags: [{ id: 't1', name: 'Hiring', createdAt: 1792000000000 }], refIds: [],
  issues: [{ id: 'is1', number: 42, title: 'Draft the hiring post', status: 'in-progress', assigneeId: null }],
  createdAt: 1792000000000, updatedAt: 1792000000000, ...extra,
});

let started;
let client;
let api;

async function script(routes) {
  const answer = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
  assert.equal(answer.status, 200);
}
const requests = async () => (await fetch(`${api}/_fake/requests`)).json();
const ideaRequests = async () => (await requests()).filter((r) => r.target.startsWith('/v1/orgs/o1/ideas'));

before(async () => {
  if (skip) return;
  started = await startWindowApp({ prefix: 'quorvel-mcp-content-', clientName: 'claude-ai' });
  ({ api, client } = started);
});

after(async () => {
  await stopWindowApp(started);
});

test('lists the twenty content tools as the golden listing pins them', { skip }, async () => {
  assert.equal(pinned.length, 20);
  const { tools } = await client.listTools();
  const listed = new Map(tools.map((t) => [t.name, t]));
  for (const tool of pinned) assert.deepEqual(listed.get(tool.name), tool, tool.name);
});

test('list_ideas asks for a page of 50 by default and answers the page as the server sent it', { skip }, async () => {
  const page = { ideas: [idea('i2'), idea('i1')], next: 'i3' };
  await script([{ method: 'GET', path: '/v1/orgs/o1/ideas', replies: [{ status: 200, body: page }] }]);
  const first = await client.callTool({ name: 'list_ideas', arguments: {} });
  assert.equal(first.isError, false, first.content[0].text);
  assert.deepEqual(first.structuredContent, page);
  assert.equal(first.content[0].text, JSON.stringify(page));
  const next = await client.callTool({ name: 'list_ideas', arguments: { cursor: 'i3', search: 'hire slowly', limit: 500 } });
  assert.equal(next.isError, false, next.content[0].text);
  assert.deepEqual((await ideaRequests()).map((r) => r.target), [
    '/v1/orgs/o1/ideas?limit=50',
    '/v1/orgs/o1/ideas?search=hire%20slowly&from=i3&limit=100',
  ]);
});

test('add_idea sends all four keys and answers the created idea', { skip }, async () => {
  await script([{ method: 'POST', path: '/v1/orgs/o1/ideas', replies: [{ status: 201, body: idea('i9') }] }]);
  const added = await client.callTool({ name: 'add_idea', arguments: { body: '# Hiring\nWhy slowly.' } });
  assert.equal(added.isError, false, added.content[0].text);
  assert.deepEqual(added.structuredContent, idea('i9'));
  const posted = (await requests()).filter((r) => r.method === 'POST' && r.target === '/v1/orgs/o1/ideas');
  assert.equal(posted.length, 1);
  assert.equal(posted[0].body, '{"body":"# Hiring\\nWhy slowly.","groupId":null,"tagIds":[],"refIds":[]}');

  const refused = await client.callTool({ name: 'add_idea', arguments: { body: 'x', tagIds: null } });
  assert.equal(refused.isError, true);
  assert.match(refused.content[0].text, /^failed to deserialize parameters: /);
  assert.equal((await ideaRequests()).filter((r) => r.method === 'POST').length, 1);
});

test('edit_idea answers the hunks, and a missing piece writes nothing', { skip }, async () => {
  await script([
    { method: 'GET', path: '/v1/orgs/o1/ideas/i1', replies: [{ status: 200, body: idea('i1') }] },
    { method: 'PUT', path: '/v1/orgs/o1/ideas/i1', replies: [{ status: 200, body: idea('i1', { body: 'Why we hire well' }) }] },
  ]);
  const edited = await client.callTool({
    name: 'edit_idea', arguments: { id: 'i1', edits: [{ old: 'slowly', new: 'well' }] },
  });
  assert.equal(edited.isError, false, edited.content[0].text);
  assert.deepEqual(edited.structuredContent, {
    hunks: [{ line: 1, lines: [{ kind: 'removed', text: 'Why we hire slowly' }, { kind: 'added', text: 'Why we hire well' }] }],
  });
  const refused = await client.callTool({
    name: 'edit_idea', arguments: { id: 'i1', edits: [{ old: 'Why', new: 'How' }, { old: 'fire', new: 'x' }] },
  });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text,
    "Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands.");
  const puts = (await requests()).filter((r) => r.method === 'PUT' && r.target === '/v1/orgs/o1/ideas/i1');
  assert.deepEqual(puts.map((r) => r.body), ['{"body":"Why we hire well"}']);
});
