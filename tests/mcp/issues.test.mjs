// The issue and project tools seen by the public TypeScript SDK client, through the real
// `quorvel --mcp` bridge, against the real window application started with "--hidden" on the test
// display in a HOME of its own, signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { startWindowApp, stopWindowApp } from './window_app.mjs';

const sourceDir = process.env.QUORVEL_SOURCE_DIR;
const skip = !process.env.DISPLAY && 'the window application needs a display';

const golden = (name) => JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden', name), 'utf8')).tools;
const issue = (extra = {}) => ({
  id: 'is1', number: 42, title: 'Draft the hiring post', description: 'Three paragraphs.\nLink the careers page.',
  status: 'todo', priority: 'high', assigneeId: 'u1', dueOn: null, labels: [], parent: null, project: null,
  ideas: [], subIssues: { done: 0, total: 0 }, createdBy: 'u1', startedAt: null, completedAt: null,
  createdAt: 1792000000000, updatedAt: 1792000000000, ...extra,
});

let started;
let client;
let api;

async function script(routes) {
  const answer = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
  assert.equal(answer.status, 200);
}
const issueRequests = async () =>
  (await (await fetch(`${api}/_fake/requests`)).json()).filter((r) => r.target.startsWith('/v1/orgs/o1/issues'));

before(async () => {
  if (skip) return;
  started = await startWindowApp({ prefix: 'quorvel-mcp-issues-', clientName: 'claude-ai' });
  ({ api, client } = started);
});

after(async () => {
  await stopWindowApp(started);
});

test('lists the issue and project tools as their golden listings pin them', { skip }, async () => {
  const pinned = [...golden('mcp.issue_tools.json'), ...golden('mcp.project_tools.json')];
  assert.equal(pinned.length, 20);
  const { tools } = await client.listTools();
  const listed = new Map(tools.map((t) => [t.name, t]));
  for (const tool of pinned) assert.deepEqual(listed.get(tool.name), tool, tool.name);
});

test('list_issues sends its filter as the query in the fixed key order and answers the page', { skip }, async () => {
  const page = { issues: [issue()], next: 'is2' };
  await script([{ method: 'GET', path: '/v1/orgs/o1/issues', replies: [{ status: 200, body: { ...page, total: 9 } }] }]);
  const listed = await client.callTool({
    name: 'list_issues',
    arguments: { filter: { search: 'hiring post', assignee: 'me', statuses: ['todo', 'in-progress'] }, cursor: 'is1' },
  });
  assert.equal(listed.isError, false, listed.content[0].text);
  assert.deepEqual(listed.structuredContent, page);
  assert.equal(listed.content[0].text, JSON.stringify(page));

  const refused = await client.callTool({ name: 'list_issues', arguments: { limit: 5.5 } });
  assert.equal(refused.isError, true);
  assert.match(refused.content[0].text, /^failed to deserialize parameters: /);
  assert.deepEqual((await issueRequests()).map((r) => r.target), [
    '/v1/orgs/o1/issues?status=todo%2Cin-progress&assignee=me&search=hiring%20post&from=is1&limit=50',
  ]);
});

test('edit_issue writes the whole description back alone and answers the hunks', { skip }, async () => {
  const edited = issue({ description: 'Three paragraphs.\nLink the jobs page.' });
  await script([
    { method: 'GET', path: '/v1/orgs/o1/issues/42', replies: [{ status: 200, body: issue() }] },
    { method: 'PUT', path: '/v1/orgs/o1/issues/42', replies: [{ status: 200, body: edited }] },
  ]);
  const answered = await client.callTool({
    name: 'edit_issue', arguments: { issue: '42', edits: [{ old: 'careers', new: 'jobs' }] },
  });
  assert.equal(answered.isError, false, answered.content[0].text);
  assert.deepEqual(answered.structuredContent, {
    hunks: [{
      line: 1,
      lines: [
        { kind: 'same', text: 'Three paragraphs.' },
        { kind: 'removed', text: 'Link the careers page.' },
        { kind: 'added', text: 'Link the jobs page.' },
      ],
    }],
  });
  const refused = await client.callTool({
    name: 'update_issue', arguments: { issue: '42', change: { description: null } },
  });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text,
    "An issue's description is changed with edit_issue: give only the pieces that change.");
  const puts = (await issueRequests()).filter((r) => r.method === 'PUT');
  assert.deepEqual(puts.map((r) => [r.target, r.body]), [
    ['/v1/orgs/o1/issues/42', '{"description":"Three paragraphs.\\nLink the jobs page."}'],
  ]);
});
