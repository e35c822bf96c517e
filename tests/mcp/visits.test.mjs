// The visit tools seen by the public TypeScript SDK client, through the real `quorvel --mcp` bridge,
// against the real window application started with "--hidden" on the test display in a HOME of its
// own, signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { startWindowApp, stopWindowApp } from './window_app.mjs';
import { AjvJsonSchemaValidator } from '@modelcontextprotocol/sdk/validation/ajv';
import { assertListedAsPinned } from './schemas.mjs';

const executable = process.env.QUORVEL_EXECUTABLE;
const sourceDir = process.env.QUORVEL_SOURCE_DIR;
const skip = !process.env.DISPLAY && 'the window application needs a display';

const golden = (name) => JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden', name), 'utf8'));
const visit = (n, extra = {}) => ({
  id: `v${n}`, url: `https://www.linkedin.com/in/p${n}`, source: 'quorvel', origin: 'panel', visitedAt: 1795348800000 + n,
  ...extra,
});
const memberSettings = {
  model: 'claude-sonnet-5-5', effort: 'high', autoReact: false, autoRepost: false, scheduling: true, advanced: false,
  timeZone: 'UTC', folders: [], linkedinPlan: null, pace: { minGapMinutes: 10, maxGapMinutes: 20, strikes: 0 },
};
const visits = (n) => Array.from({ length: n }, (_, i) => visit(i));

let home;
let api;
let app;
let client;

async function script(routes) {
  const answer = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
  assert.equal(answer.status, 200);
}
const requests = async () => (await fetch(`${api}/_fake/requests`)).json();
const posted = async () => (await requests()).filter((r) => r.method === 'POST' && r.target === '/v1/orgs/o1/visits');

let started;

before(async () => {
  if (skip) return;
  started = await startWindowApp({ prefix: 'quorvel-mcp-visits-', clientName: 'quorvel-extension', apify: false });
  ({ api, app, client } = started);
});

after(async () => {
  await stopWindowApp(started);
});

test('lists the visit tools as their golden listing pins them, every schema compiling', { skip }, async () => {
  const pinned = golden('mcp.visit_tools.json').tools;
  assert.equal(pinned.length, 4);
  const { tools } = await client.listTools();
  const listed = new Map(tools.map((t) => [t.name, t]));
  const validator = new AjvJsonSchemaValidator();
  for (const tool of pinned) {
    assertListedAsPinned(listed.get(tool.name), tool);
    assert.equal(tool.inputSchema.title, undefined, tool.name);
    assert.doesNotThrow(() => validator.getValidator(tool.inputSchema), tool.name);
    assert.doesNotThrow(() => validator.getValidator(tool.outputSchema), tool.name);
  }
});

test('record_visits passes 250 visits on in three batches and answers how many were new', { skip }, async () => {
  await script([
    { method: 'POST', path: '/v1/orgs/o1/visits', replies: [{ status: 200, body: { recorded: 40 } }] },
  ]);
  const recorded = await client.callTool({ name: 'record_visits', arguments: { visits: visits(250) } });
  assert.equal(recorded.isError, false, recorded.content[0].text);
  assert.deepEqual(recorded.structuredContent, { recorded: 120 });
  assert.deepEqual(JSON.parse(recorded.content[0].text), recorded.structuredContent);
  const sent = await posted();
  assert.deepEqual(sent.map((r) => JSON.parse(r.body).visits.length), [100, 100, 50]);
  assert.deepEqual(JSON.parse(sent[0].body).visits[0], visit(0));
});

test('record_visits refuses 501 visits and a bad visit as error results, sending nothing', { skip }, async () => {
  const before = (await posted()).length;
  const tooMany = await client.callTool({ name: 'record_visits', arguments: { visits: visits(501) } });
  assert.equal(tooMany.isError, true);
  assert.equal(tooMany.content[0].text, 'send at most 500 visits at once');

  for (const [bad, reason] of [
    [visit(1, { id: '' }), 'an id is never empty'],
    [visit(1, { origin: 'Window' }), 'unknown variant `Window`'],
    [visit(1, { visitedAt: 1.5 }), '1.5'],
  ]) {
    const refused = await client.callTool({ name: 'record_visits', arguments: { visits: [visit(0), bad] } });
    assert.equal(refused.isError, true, JSON.stringify(bad));
    assert.ok(refused.content[0].text.startsWith('failed to deserialize parameters: '), refused.content[0].text);
    assert.ok(refused.content[0].text.includes(reason), refused.content[0].text);
    assert.equal(refused.structuredContent, undefined);
  }
  assert.equal((await posted()).length, before);
});

test('set_linkedin_plan forgets the plan on null and answers Saved.', { skip }, async () => {
  await script([
    { method: 'PUT', path: '/v1/orgs/o1/me/settings', replies: [{ status: 200, body: memberSettings }] },
  ]);
  for (const args of [{ plan: null }, {}]) {
    const saved = await client.callTool({ name: 'set_linkedin_plan', arguments: args });
    assert.equal(saved.isError, false, saved.content[0].text);
    assert.deepEqual(saved.structuredContent, { message: 'Saved.' });
  }
  // The application also sends the time zone there when it starts.
  const changes = (await requests())
    .filter((r) => r.method === 'PUT' && r.target === '/v1/orgs/o1/me/settings')
    .map((r) => JSON.parse(r.body))
    .filter((body) => 'linkedinPlan' in body);
  assert.deepEqual(changes, [{ linkedinPlan: null }, { linkedinPlan: null }]);
});
