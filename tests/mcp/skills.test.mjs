// The skill tools seen by the public TypeScript SDK client, through the real `quorvel --mcp` bridge,
// against the fake API server: the test host's state is signed in to it with a saved session.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { inflateRawSync } from 'node:zlib';
import { sourceDir, startSignedIn } from './signed_in_host.mjs';

let run;
let client;
const script = (routes) => run.script(routes);
const requests = () => run.requests();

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
  run = await startSignedIn('quorvel-mcp-skills-', { config: { github: 'http://127.0.0.1:9' } });
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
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
