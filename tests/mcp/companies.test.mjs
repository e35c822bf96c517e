// The company and tagging tools seen by the public TypeScript SDK client, through the real
// `quorvel --mcp` bridge, against the real window application started with "--hidden" on the test
// display in a HOME of its own, signed in to the fake API server.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { startWindowApp, stopWindowApp } from './window_app.mjs';
import { logEntries } from './log_file.mjs';

const executable = process.env.QUORVEL_EXECUTABLE;
const sourceDir = process.env.QUORVEL_SOURCE_DIR;
const skip = !process.env.DISPLAY && 'the window application needs a display';

const golden = (name) => JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden', name), 'utf8'));
const page = 'https://www.linkedin.com/company/veskand';
const company = (extra = {}) => ({
  id: 'c1', linkedinUrl: page, linkedinId: null, name: 'Veskand', tagline: null, description: null, website: null,
  logoUrl: null, industries: [], specialities: [], employeeCount: null, employeeRange: null, followerCount: null,
  foundedYear: null, headquarters: null, companyType: null, phone: null, assigneeId: 'u1', createdBy: 'u1',
  lookedUpAt: null, leadCount: 0, tagIds: [], createdAt: 1792000000000, updatedAt: 1792000000000, ...extra,
});

let home;
let data;
let api;
let app;
let client;

async function script(routes) {
  const answer = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
  assert.equal(answer.status, 200);
}
const requests = async () => (await fetch(`${api}/_fake/requests`)).json();

let started;

before(async () => {
  if (skip) return;
  started = await startWindowApp({ prefix: 'quorvel-mcp-companies-', clientName: 'claude-ai' });
  ({ home, data, api, app, client } = started);
});

after(async () => {
  await stopWindowApp(started);
});

test('lists the company and tagging tools as their golden listings pin them', { skip }, async () => {
  const pinned = [...golden('mcp.company_tools.json').tools, ...golden('mcp.tagging_tools.json').tools];
  assert.equal(pinned.length, 18);
  const { tools } = await client.listTools();
  const listed = new Map(tools.map((t) => [t.name, t]));
  for (const tool of pinned) assert.deepEqual(listed.get(tool.name), tool, tool.name);
});

test('find_company asks for the canonical page and answers the company there', { skip }, async () => {
  await script([
    { method: 'GET', path: '/v1/orgs/o1/companies/find', replies: [{ status: 200, body: { company: company() } }] },
  ]);
  const found = await client.callTool({ name: 'find_company', arguments: { page: ' linkedin.com/company/Veskand/people/ ' } });
  assert.equal(found.isError, false, found.content[0].text);
  assert.deepEqual(found.structuredContent, { company: company() });
  const asked = (await requests()).filter((r) => r.target.startsWith('/v1/orgs/o1/companies/find'));
  assert.deepEqual(asked.map((r) => r.target),
    ['/v1/orgs/o1/companies/find?profile=https%3A%2F%2Fwww%2Elinkedin%2Ecom%2Fcompany%2Fveskand']);

  const refused = await client.callTool({ name: 'find_company', arguments: { page: 'https://www.linkedin.com/in/ada' } });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text, 'not a LinkedIn company page: https://www.linkedin.com/in/ada');
});

test('tag_leads sends the resolved tags in one request', { skip }, async () => {
  await script([
    { method: 'GET', path: '/v1/orgs/o1/lead-tags', replies: [{ status: 200, body: { tags: [
      { id: 't1', name: 'Founder', description: 'Runs a company.', createdBy: 'u1', createdAt: 1, updatedAt: 1 },
      { id: 't2', name: 'Hiring', description: 'Hires now.', createdBy: 'u1', createdAt: 1, updatedAt: 1 },
    ] } }] },
    { method: 'POST', path: '/v1/orgs/o1/leads/tags', replies: [{ status: 200, body: { tagged: 2, missing: [] } }] },
  ]);
  const tagged = await client.callTool({
    name: 'tag_leads', arguments: { leadIds: ['l1', 'l2'], add: [' founder '], remove: ['HIRING'] },
  });
  assert.equal(tagged.isError, false, tagged.content[0].text);
  assert.deepEqual(tagged.structuredContent, { tagged: 2, missing: [] });
  const sent = (await requests()).filter((r) => r.method === 'POST' && r.target === '/v1/orgs/o1/leads/tags');
  assert.equal(sent.length, 1);
  assert.deepEqual(JSON.parse(sent[0].body), { ids: ['l1', 'l2'], add: ['t1'], remove: ['t2'] });
});

test('follow_company answers at once and a failed background look-up is logged', { skip }, async () => {
  await script([
    { method: 'POST', path: '/v1/orgs/o1/companies', replies: [{ status: 200, body: { company: company(), added: true } }] },
    { method: 'GET', path: '/v1/orgs/o1/companies/c1', replies: [{ status: 200, body: company() }] },
    { method: 'GET', path: '/v1/orgs/o1/secrets/apify-token', replies: [{ status: 404, body: { error: 'no secret' } }] },
  ]);
  const followed = await client.callTool({
    name: 'follow_company', arguments: { page: 'https://www.linkedin.com/company/veskand/posts/', name: 'Veskand' },
  });
  assert.equal(followed.isError, false, followed.content[0].text);
  assert.deepEqual(followed.structuredContent, { company: company(), added: true });
  const posted = (await requests()).find((r) => r.method === 'POST' && r.target === '/v1/orgs/o1/companies');
  assert.deepEqual(JSON.parse(posted.body), { page, name: 'Veskand', logoUrl: null });

  let failed = [];
  for (let i = 0; i < 200 && failed.length === 0; i++) {
    failed = logEntries(data).filter((e) => e.event === 'company-look-up-failed');
    if (failed.length === 0) await sleep(50);
  }
  assert.equal(failed.length, 1);
  assert.equal(failed[0].level, 'warn');
  assert.equal(failed[0].message, 'add your Apify API token in Settings first');
  assert.deepEqual(failed[0].context, { company: 'c1' });
});
