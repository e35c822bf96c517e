// The main tool catalogue seen by the public TypeScript SDK client, through the real `quorvel --mcp`
// bridge, against the real window application started with "--hidden" on the test display in a
// HOME of its own, signed in to the fake API server.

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

const executable = process.env.QUORVEL_EXECUTABLE;
const sourceDir = process.env.QUORVEL_SOURCE_DIR;
const skip = !process.env.DISPLAY && 'the window application needs a display';

const pinned = JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden/mcp.main_tools.json'), 'utf8')).tools;

let home;
let env;
let api;
let app;
let client;

const requests = async () => (await fetch(`${api}/_fake/requests`)).json();

// The listing's line as the bridge writes it, on a connection of its own.
async function rawListing() {
  const child = spawn(executable, ['--mcp'], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  child.stdin.write(JSON.stringify({
    jsonrpc: '2.0', id: 1, method: 'initialize',
    params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'raw', version: '1' } },
  }) + '\n');
  await lines.next();
  child.stdin.write('{"jsonrpc":"2.0","id":2,"method":"tools/list"}\n');
  const listing = (await lines.next()).value;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.stdin.end();
  await ended;
  return listing;
}

let started;

before(async () => {
  if (skip) return;
  started = await startWindowApp({ prefix: 'quorvel-mcp-main-', clientName: 'claude-ai' });
  ({ home, env, api, app, client } = started);
});

after(async () => {
  await stopWindowApp(started);
});

test('lists the main tools once each, as pinned, with fields and schemas that compile', { skip }, async () => {
  assert.ok(pinned.length > 0);
  const { tools } = await client.listTools();
  const validator = new AjvJsonSchemaValidator();
  for (const tool of tools) {
    assert.doesNotThrow(() => validator.getValidator(tool.inputSchema), tool.name);
    if (tool.outputSchema) assert.doesNotThrow(() => validator.getValidator(tool.outputSchema), tool.name);
  }
  for (const main of pinned) {
    const listed = tools.filter((t) => t.name === main.name);
    assert.equal(listed.length, 1, main.name);
    const [tool] = listed;
    assert.deepEqual(tool, main, main.name);
    assert.equal(tool.inputSchema.type, 'object', main.name);
    assert.equal(tool.inputSchema.properties.fields.type, 'array', main.name);
    for (const schema of [tool.inputSchema, tool.outputSchema].filter(Boolean)) {
      assert.equal(schema.title, undefined, main.name);
      assert.equal(schema.description, undefined, main.name);
    }
    assert.equal(tool.outputSchema === undefined, tool.name === 'view_activity_media', main.name);
  }
});

test('two connections read byte-identical listings', { skip }, async () => {
  const first = await rawListing();
  const second = await rawListing();
  assert.ok(first.length > 100000, `a listing of ${first.length} bytes`);
  assert.equal(first, second);
});

test('a tool reads its arguments before its body sends anything', { skip }, async () => {
  const missing = await client.callTool({ name: 'get_usage', arguments: {} });
  assert.equal(missing.isError, true);
  assert.equal(missing.content[0].text, 'failed to deserialize parameters: missing field `days`');
  const refused = await client.callTool({ name: 'list_runs', arguments: { cursor: 'r-refused', limit: -1 } });
  assert.equal(refused.isError, true);
  assert.match(refused.content[0].text, /^failed to deserialize parameters: /);
  assert.equal(refused.structuredContent, undefined);
  assert.deepEqual((await requests()).filter((r) => r.target.includes('r-refused')), []);
});

test('add_leads sends its entries in batches of 500 and list_tags answers the tags, through the real executable', { skip }, async () => {
  const lead = {
    id: 'n1', ownerId: 'u1', linkedinUrl: 'https://www.linkedin.com/in/p0', name: null, pictureUrl: null, headline: null,
    location: null, createdAt: 1, removedAt: null, archivedAt: null, tagIds: [], companyTagIds: [], stage: null,
  };
  const routes = [{
    method: 'POST', path: '/v1/orgs/o1/leads',
    replies: [{ status: 200, body: { leads: [lead], rejected: [], blacklisted: [] } },
      { status: 200, body: { leads: [], rejected: ['nope'], blacklisted: [] } }],
  }, {
    method: 'GET', path: '/v1/orgs/o1/tags',
    replies: [{ status: 200, body: { tags: [{ id: 't1', name: 'Job post', description: 'Hiring.', priority: 0, createdAt: 1 }] } }],
  }];
  assert.equal((await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) })).status, 200);
  const profiles = [...Array.from({ length: 500 }, (_, i) => `linkedin.com/in/p${i}`), 'nope'];
  const added = await client.callTool({ name: 'add_leads', arguments: { profiles } });
  assert.equal(added.isError, false, added.content[0].text);
  assert.deepEqual(added.structuredContent, { leads: [lead], rejected: ['nope'], blocked: [] });
  const posts = (await requests()).filter((r) => r.method === 'POST' && r.target === '/v1/orgs/o1/leads');
  assert.deepEqual(posts.map((r) => JSON.parse(r.body).text.split('\n').length), [500, 1]);
  assert.deepEqual(posts.map((r) => JSON.parse(r.body).details), [[], []]);

  const tags = await client.callTool({ name: 'list_tags', arguments: {} });
  assert.equal(tags.isError, false, tags.content[0].text);
  assert.deepEqual(tags.structuredContent, { tags: [{ id: 't1', name: 'Job post', description: 'Hiring.', priority: 0, createdAt: 1 }] });
});
