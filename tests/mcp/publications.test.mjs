// The publication and Zezarir tools seen by the public TypeScript SDK client, through the real
// `quorvel --mcp` bridge, against the real window application started with "--hidden" on the test
// display in a HOME of its own, signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { startWindowApp, stopWindowApp } from './window_app.mjs';

const sourceDir = process.env.QUORVEL_SOURCE_DIR;
const skip = !process.env.DISPLAY && 'the window application needs a display';

const golden = (name) => JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden', name), 'utf8'));
const publication = (extra = {}) => ({
  id: 'p1', status: 'draft', content: 'Hiring is a team sport.', channels: ['linkedin-Xk3pQ9rTzA'], scheduledAt: null,
  firstComment: null, media: [], posts: [], ideaId: null, refIds: [], tags: [], createdBy: 'u1', ...extra,
});
const listed = {
  id: 'p1', status: 'scheduled', content: 'Hiring is a team sport.', channels: ['linkedin-Xk3pQ9rTzA'],
  scheduledAt: 1792994400000, media: 0, createdAt: 1792000000000, updatedAt: 1792000000000, ideaId: null, tags: [],
};

let api;
let client;
let started;

async function script(routes) {
  const answer = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
  assert.equal(answer.status, 200);
}
const requests = async () => (await fetch(`${api}/_fake/requests`)).json();

// An instant as the assistant writes it: ISO 8601 in a +03:00 zone, with milliseconds.
const at_plus_3 = (ms) => new Date(ms + 3 * 3600000).toISOString().replace('Z', '+03:00');

before(async () => {
  if (skip) return;
  started = await startWindowApp({ prefix: 'quorvel-mcp-publications-', clientName: 'claude-ai' });
  ({ api, client } = started);
});

after(async () => {
  await stopWindowApp(started);
});

test('lists the publication and Zezarir tools as their golden listings pin them', { skip }, async () => {
  const pinned = [...golden('mcp.publication_tools.json').tools, ...golden('mcp.zezarir_tools.json').tools];
  assert.equal(pinned.length, 22);
  const { tools } = await client.listTools();
  const byName = new Map(tools.map((t) => [t.name, t]));
  for (const tool of pinned) assert.deepEqual(byName.get(tool.name), tool, tool.name);
});

test('list_publications sends the period in milliseconds and answers the page as it came', { skip }, async () => {
  await script([
    { method: 'GET', path: '/v1/orgs/o1/publications', replies: [{ status: 200, body: { publications: [listed], next: null } }] },
  ]);
  const page = await client.callTool({
    name: 'list_publications',
    arguments: { status: 'scheduled', after: '2026-10-26T00:00:00+03:00', before: '2026-11-02t00:00:00.9999Z' },
  });
  assert.equal(page.isError, false, page.content[0].text);
  assert.deepEqual(page.structuredContent, { publications: [listed], next: null });
  assert.equal(page.content[0].text, JSON.stringify(page.structuredContent));
  const asked = (await requests()).filter((r) => r.target.startsWith('/v1/orgs/o1/publications'));
  assert.deepEqual(asked.map((r) => `${r.method} ${r.target}`),
    ['GET /v1/orgs/o1/publications?status=scheduled&after=1792962000000&before=1793577600999']);

  const halves = await client.callTool({ name: 'list_publications', arguments: { after: '2026-10-26T00:00:00+03:00' } });
  assert.equal(halves.isError, true);
  assert.equal(halves.content[0].text, 'give `after` and `before` together');
});

test('schedule_publication sends the instant and refuses a time it cannot read or too near', { skip }, async () => {
  const at = Date.now() + 2 * 86400000;
  await script([
    { method: 'POST', path: '/v1/orgs/o1/publications/p1/schedule',
      replies: [{ status: 200, body: publication({ status: 'scheduled', scheduledAt: at }) }] },
  ]);
  const scheduled = await client.callTool({ name: 'schedule_publication', arguments: { publicationId: 'p1', at: at_plus_3(at) } });
  assert.equal(scheduled.isError, false, scheduled.content[0].text);
  assert.equal(scheduled.structuredContent.status, 'scheduled');
  assert.equal(Object.keys(scheduled.structuredContent).length, 12);
  const sent = (await requests()).filter((r) => r.target === '/v1/orgs/o1/publications/p1/schedule');
  assert.deepEqual(sent.map((r) => r.body), [JSON.stringify({ at })]);

  const refusals = [
    ['2026-10-27T09:00:00', '2026-10-27T09:00:00 isn\'t a time: write it in ISO 8601 with its offset, like 2026-10-27T09:00:00+03:00'],
    [at_plus_3(Date.now() + 30000), 'Pick a time at least a minute ahead'],
    ['1969-07-20T20:17:40Z', 'That time has passed: pick one ahead'],
  ];
  for (const [text, sentence] of refusals) {
    const refused = await client.callTool({ name: 'schedule_publication', arguments: { publicationId: 'p1', at: text } });
    assert.equal(refused.isError, true, text);
    assert.equal(refused.content[0].text, sentence);
  }
  const after = (await requests()).filter((r) => r.target === '/v1/orgs/o1/publications/p1/schedule');
  assert.equal(after.length, 1, 'nothing more was sent');
});
