// The pull-request, annotation and GitHub tools seen by the public TypeScript SDK client, through the
// real `quorvel --mcp` bridge, against the real window application started with "--hidden" on the
// test display in a HOME of its own, signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { startWindowApp, stopWindowApp } from './window_app.mjs';

const sourceDir = process.env.QUORVEL_SOURCE_DIR;
const skip = !process.env.DISPLAY && 'the window application needs a display';

const golden = (name) => JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden', name), 'utf8'));
const pull = {
  repositoryId: 'r1', owner: 'veskand', name: 'quorvel', number: 118, title: 'List the pulls', state: 'open',
  url: 'https://github.com/veskand/quorvel/pull/118', author: null, headRef: 'feat/pulls', baseRef: 'main',
  headSha: 'h', additions: 4, deletions: 1, changedFiles: 2, createdAt: 1, updatedAt: 2,
};
const annotation = {
  id: 'a1', repositoryId: 'r1', number: 118, path: 'src/a.rs', side: 'base', startLine: 40, endLine: 42, commit: 'b',
  body: null, createdBy: 'u1', createdAt: 1, updatedAt: 1, resolvedBy: null, resolvedAt: null, replies: [],
};

let api;
let client;
let started;

async function script(routes) {
  const answer = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
  assert.equal(answer.status, 200);
}
// Arguments that do not read come back as an error result; the SDK client may also refuse them
// itself against the listed schema, before sending. Either way, the refusal's words.
function refusal(answer) {
  if (answer instanceof Error) {
    assert.equal(answer.code, -32602);
    return answer.message;
  }
  assert.equal(answer.isError, true, JSON.stringify(answer));
  return answer.content[0].text;
}
const requests = async () => (await fetch(`${api}/_fake/requests`)).json();

before(async () => {
  if (skip) return;
  started = await startWindowApp({ prefix: 'quorvel-mcp-pulls-', clientName: 'claude-ai' });
  ({ api, client } = started);
});

after(async () => {
  await stopWindowApp(started);
});

test('lists the three modules as their golden listings pin them', { skip }, async () => {
  const { tools } = await client.listTools();
  const listed = new Map(tools.map((t) => [t.name, t]));
  for (const [file, count] of [['mcp.pull_tools.json', 13], ['mcp.annotation_tools.json', 8], ['mcp.github_tools.json', 11]]) {
    const pinned = golden(file).tools;
    assert.equal(pinned.length, count, file);
    for (const tool of pinned) assert.deepEqual(listed.get(tool.name), tool, tool.name);
  }
});

test('search_pull_requests sends the filter in order and answers the page', { skip }, async () => {
  await script([
    { method: 'GET', path: '/v1/orgs/o1/pulls', replies: [{ status: 200, body: { pulls: [pull], next: 'c2', extra: 1 } }] },
  ]);
  const found = await client.callTool({
    name: 'search_pull_requests',
    arguments: { filter: { search: 'list pulls', repositoryId: 'r1' }, limit: 99, fields: ['pulls.number', 'next'] },
  });
  assert.equal(found.isError, false, found.content[0].text);
  assert.deepEqual(found.structuredContent, { pulls: [{ number: 118 }], next: 'c2' });
  const sent = (await requests()).filter((r) => r.target.startsWith('/v1/orgs/o1/pulls'));
  assert.deepEqual(sent.map((r) => r.target), ['/v1/orgs/o1/pulls?search=list%20pulls&repository=r1&limit=50']);

  const refused = await client.callTool({ name: 'search_pull_requests', arguments: { limit: 2.5 } }).catch((e) => e);
  assert.match(refusal(refused), /limit|2\.5/);
  assert.equal((await requests()).filter((r) => r.target.startsWith('/v1/orgs/o1/pulls')).length, 1);
});

test('annotate_pull_request sends the lines with a null comment and answers the annotation', { skip }, async () => {
  await script([
    { method: 'POST', path: '/v1/orgs/o1/repositories/r1/pulls/118/annotations', replies: [{ status: 201, body: annotation }] },
  ]);
  const made = await client.callTool({
    name: 'annotate_pull_request',
    arguments: { repositoryId: 'r1', number: 118, annotation: { path: 'src/a.rs', side: 'base', startLine: 40, endLine: 42, commit: 'b' } },
  });
  assert.equal(made.isError, false, made.content[0].text);
  assert.deepEqual(made.structuredContent, annotation);
  assert.equal(made.content[0].text, JSON.stringify(annotation));
  const posted = (await requests()).filter((r) => r.method === 'POST' && r.target.endsWith('/annotations'));
  assert.equal(posted.length, 1);
  assert.equal(posted[0].body, '{"path":"src/a.rs","side":"base","startLine":40,"endLine":42,"commit":"b","body":null}');

  const wrongSide = await client.callTool({
    name: 'annotate_pull_request',
    arguments: { repositoryId: 'r1', number: 118, annotation: { path: 'a', side: 'Head' } },
  }).catch((e) => e);
  assert.match(refusal(wrongSide), /unknown variant `Head`, expected `head` or `base`/);
});
