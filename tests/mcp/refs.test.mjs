// The ref tools seen by the public TypeScript SDK client, through the real `quorvel --mcp` bridge,
// against the real window application started with "--hidden" on the test display in a HOME of its
// own, signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { startWindowApp, stopWindowApp } from './window_app.mjs';

const sourceDir = process.env.QUORVEL_SOURCE_DIR;
const skip = !process.env.DISPLAY && 'the window application needs a display';

const golden = (name) => JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden', name), 'utf8'));
const ref = (id, kind) => ({
  id, kind, urn: null, url: null, assetId: null, file: null, source: null,
  author: { name: null, url: null, pictureUrl: null, headline: null }, context: null, text: 'a quote', media: [],
  counts: { reactions: null, comments: null, reposts: null }, posted: null, title: null, site: null, imageUrl: null,
  pageLength: null, pageUrl: null, activityId: null, note: null, tags: [], savedBy: 'u1', createdAt: 1, updatedAt: 2,
});

let api;
let client;
let started;

async function script(routes) {
  const answer = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
  assert.equal(answer.status, 200);
}
const requests = async () => (await fetch(`${api}/_fake/requests`)).json();

before(async () => {
  if (skip) return;
  started = await startWindowApp({ prefix: 'quorvel-mcp-refs-', clientName: 'claude-ai' });
  ({ api, client } = started);
});

after(async () => {
  await stopWindowApp(started);
});

test('lists the ref tools as their golden listing pins them', { skip }, async () => {
  const pinned = golden('mcp.ref_tools.json').tools;
  assert.equal(pinned.length, 8);
  const { tools } = await client.listTools();
  const listed = new Map(tools.map((t) => [t.name, t]));
  for (const tool of pinned) assert.deepEqual(listed.get(tool.name), tool, tool.name);
});

test('add_refs refuses a link into this computer before anything is saved', { skip }, async () => {
  await script([
    { method: 'GET', path: '/page', replies: [{ status: 200, body: '<title>Inside</title>', headers: { 'content-type': 'text/html' } }] },
    { method: 'POST', path: '/v1/orgs/o1/refs/add', replies: [{ status: 200, body: { refs: [ref('x1', 'text')] } }] },
  ]);
  const link = `${api}/page`;
  const refused = await client.callTool({ name: 'add_refs', arguments: { links: [{ url: link }], texts: [{ text: 'a quote' }] } });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text,
    `${link} points into this computer or its local network, which Quorvel does not fetch for the assistant`);
  const sent = (await requests()).filter((r) => r.target === '/page' || r.target.startsWith('/v1/orgs/o1/refs'));
  assert.deepEqual(sent, []);
});

test('add_refs saves a text and answers the refs as the server gave them', { skip }, async () => {
  const saved = await client.callTool({ name: 'add_refs', arguments: { texts: [{ text: 'a quote', note: null }], tagIds: ['t1'] } });
  assert.equal(saved.isError, false, saved.content[0].text);
  assert.deepEqual(saved.structuredContent, { refs: [ref('x1', 'text')] });
  const posted = (await requests()).filter((r) => r.method === 'POST' && r.target === '/v1/orgs/o1/refs/add');
  assert.equal(posted.length, 1);
  assert.deepEqual(JSON.parse(posted[0].body),
    { activities: [], links: [], texts: [{ text: 'a quote', url: null, note: null }], files: [], tagIds: ['t1'] });
});
