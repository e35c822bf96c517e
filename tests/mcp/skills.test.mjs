// The skill tools seen by the public TypeScript SDK client, through the real `quorvel --mcp` bridge,
// against the fake API server: the test host's state is signed in to it with a saved session.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { inflateRawSync } from 'node:zlib';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const executable = process.env.QUORVEL_EXECUTABLE;
const hostProgram = process.env.QUORVEL_MCP_HOST;
const fakeProgram = process.env.QUORVEL_FAKE_API;
const sourceDir = process.env.QUORVEL_SOURCE_DIR;
assert.ok(executable && hostProgram && fakeProgram && sourceDir, 'the programs under test and the sources are named');

const home = mkdtempSync(path.join(tmpdir(), 'quorvel-mcp-skills-'));
const env = { HOME: home, PATH: process.env.PATH ?? '/usr/bin:/bin' };
const dataFolder = path.join(home, 'Library', 'Application Support', 'net.veskand.quorvel');

let fake;
let api;
let host;
let client;

async function firstLine(child) {
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  return { first: (await lines.next()).value, lines };
}

async function script(routes) {
  const answer = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes }) });
  assert.equal(answer.status, 200);
}

async function requests() {
  return (await fetch(`${api}/_fake/requests`)).json();
}

const skill = (name, extra = {}) => ({
  id: 'sk1', name, description: 'Lays out a carousel.', license: null, compatibility: null, source: 'written',
  sourceUrl: null, enabled: true, scripts: false, version: 'v1', bytes: 120, createdBy: 'u1', updatedBy: 'u1',
  createdAt: 1792000000000, updatedAt: 1792000000000, ...extra,
});

// The one stored or deflated entry of a ZIP, read from its local header.
function onlyEntry(zip) {
  assert.equal(zip.readUInt32LE(0), 0x04034b50, 'a ZIP local header');
  const method = zip.readUInt16LE(8);
  const size = zip.readUInt32LE(18);
  const nameLength = zip.readUInt16LE(26);
  const extraLength = zip.readUInt16LE(28);
  const name = zip.subarray(30, 30 + nameLength).toString('utf8');
  const data = zip.subarray(30 + nameLength + extraLength, 30 + nameLength + extraLength + size);
  return { name, text: (method === 8 ? inflateRawSync(data) : data).toString('utf8') };
}

before(async () => {
  fake = spawn(fakeProgram, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  api = (await firstLine(fake)).first;
  assert.match(api, /^http:\/\/127\.0\.0\.1:\d+$/);
  mkdirSync(dataFolder, { recursive: true, mode: 0o700 });
  writeFileSync(path.join(dataFolder, 'dev-config.json'), JSON.stringify({ api, github: 'http://127.0.0.1:9' }));
  writeFileSync(path.join(dataFolder, 'session.json'), JSON.stringify({ token: 't0', org: 'o1' }), { mode: 0o600 });
  host = spawn(hostProgram, [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  assert.equal((await firstLine(host)).first, 'ready');
  client = new Client({ name: 'claude-ai', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: executable, args: ['--mcp'], env, stderr: 'pipe' }));
});

after(async () => {
  await client?.close().catch(() => {});
  host?.stdin.end();
  if (host && host.exitCode === null) await new Promise((resolve) => host.once('exit', resolve));
  fake?.stdin.end();
  if (fake && fake.exitCode === null) await new Promise((resolve) => fake.once('exit', resolve));
  rmSync(home, { recursive: true, force: true });
});

test('lists the skill tools as the golden listing pins them', async () => {
  const golden = JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden/mcp.skill_tools.json'), 'utf8'));
  const { tools } = await client.listTools();
  const listed = new Map(tools.map((t) => [t.name, t]));
  assert.deepEqual(golden.tools.map((t) => t.name), [
    'create_skill', 'import_skill', 'list_skills', 'read_skill_file', 'remove_skill', 'set_skill_enabled',
    'update_skill', 'use_skill',
  ]);
  for (const tool of golden.tools) assert.deepEqual(listed.get(tool.name), tool, tool.name);
});

test('create_skill uploads the SKILL.md it writes, seven lines', async () => {
  await script([
    { method: 'GET', path: '/v1/orgs/o1/skills', replies: [{ status: 200, body: { skills: [] } }] },
    { method: 'POST', path: '/v1/orgs/o1/skills', replies: [{ status: 201, body: skill('brand-carousel') }] },
  ]);
  const created = await client.callTool({
    name: 'create_skill',
    arguments: {
      name: ' brand-carousel ',
      description: 'Lays out a "carousel".\nIn the brand.',
      instructions: '\n# Steps\nLay it out.\n\n',
    },
  });
  assert.equal(created.isError, false, created.content[0].text);
  assert.deepEqual(created.structuredContent, skill('brand-carousel'));
  const upload = (await requests()).findLast((r) => r.method === 'POST');
  assert.ok(upload.target.startsWith('/v1/orgs/o1/skills?name=brand-carousel&description='), upload.target);
  const { name, text } = onlyEntry(Buffer.from(upload.bodyBase64, 'base64'));
  assert.equal(name, 'SKILL.md');
  assert.equal(text, '---\nname: brand-carousel\ndescription: "Lays out a \\"carousel\\".\\nIn the brand."\n---\n\n# Steps\nLay it out.\n');
  assert.equal(text.split('\n').length - 1, 7);
});

test('refuses a key the arguments do not declare before reaching the server', async () => {
  const before = (await requests()).length;
  const refused = await client.callTool({ name: 'use_skill', arguments: { name: 'brand-carousel', path: 'SKILL.md' } });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text, 'failed to deserialize parameters: unknown field `path`, expected `name`');
  const extra = await client.callTool({
    name: 'create_skill', arguments: { name: 'a', description: 'b', instructions: 'c', license: 'MIT' },
  });
  assert.equal(extra.content[0].text,
    'failed to deserialize parameters: unknown field `license`, expected one of `name`, `description`, `instructions`');
  assert.equal((await requests()).length, before);
});

test('remove_skill answers removed once, then that the org has no such skill', async () => {
  await script([
    { method: 'GET', path: '/v1/orgs/o1/skills',
      replies: [{ status: 200, body: { skills: [skill('brand-carousel')] } }, { status: 200, body: { skills: [] } }] },
    { method: 'DELETE', path: '/v1/orgs/o1/skills/sk1', replies: [{ status: 204, body: '' }] },
  ]);
  const first = await client.callTool({ name: 'remove_skill', arguments: { name: 'brand-carousel' } });
  assert.equal(first.isError, false, first.content[0].text);
  assert.deepEqual(first.structuredContent, { removed: true });
  const second = await client.callTool({ name: 'remove_skill', arguments: { name: 'brand-carousel' } });
  assert.equal(second.isError, true);
  assert.deepEqual(second.content, [{ type: 'text', text: 'The org has no skill called brand-carousel' }]);
  assert.equal((await requests()).filter((r) => r.method === 'DELETE').length, 1);
});
