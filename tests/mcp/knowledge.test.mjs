// The knowledge view seen by the public TypeScript SDK client, through the real `quorvel --mcp`
// bridge, against the fake API server: the test host's state is signed in to it with a saved session
// and keeps its knowledge folder in the HOME's data folder.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startSignedIn } from './signed_in_host.mjs';

let run;
let client;
const org = '/v1/orgs/o1';

const settings = (folders, instructions) => ({
  model: 'claude-sonnet-5-5', effort: 'high', autoReact: false, autoRepost: false, scheduling: true, advanced: false,
  timeZone: 'UTC', folders, instructions, pace: { minGapMinutes: 10, maxGapMinutes: 20, strikes: 0 },
});
const link = { id: 'l1', url: 'https://example.com/about', title: 'About', file: 'l1.md', fetchedAt: 2, createdAt: 1 };

before(async () => {
  run = await startSignedIn('quorvel-mcp-knowledge-');
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
});

test('get_knowledge answers every part, a folder moved away listed as not found', async () => {
  const notes = path.join(run.home, 'notes');
  mkdirSync(notes, { recursive: true });
  for (const name of ['a.md', 'b.TXT', 'c.docx', '.d.md']) writeFileSync(path.join(notes, name), name);
  const gone = path.join(run.home, 'gone');
  await run.script([
    { method: 'GET', path: `${org}/me/settings`, replies: [{ status: 200, body: settings([notes, gone], 'Be brief.') }] },
    { method: 'GET', path: `${org}/knowledge`, replies: [{ status: 200, body: {
      files: [{ name: 'cv.md', bytes: 5, updatedAt: 1 }], links: [link],
    } }] },
    { method: 'GET', path: `${org}/files`, replies: [{ status: 200, body: { data: Buffer.from('Maya.').toString('base64') } }] },
    { method: 'GET', path: `${org}/links/l1/body`, replies: [{ status: 200, body: { data: Buffer.from('# About').toString('base64') } }] },
  ]);

  const got = await client.callTool({ name: 'get_knowledge', arguments: {} });
  assert.equal(got.isError, false, got.content[0].text);
  const view = {
    instructions: 'Be brief.',
    folders: [{ path: notes, found: true, files: 2 }, { path: gone, found: false, files: 0 }],
    files: [{ name: 'cv.md', size: 5 }],
    links: [link],
  };
  assert.deepEqual(got.structuredContent, view);
  assert.deepEqual(JSON.parse(got.content[0].text), view);
  // The mirror the AI engine reads holds what the server keeps.
  const knowledge = path.join(run.dataFolder, 'knowledge');
  assert.equal(readFileSync(path.join(knowledge, 'files', 'cv.md'), 'utf8'), 'Maya.');
  assert.equal(readFileSync(path.join(knowledge, 'links', 'l1.md'), 'utf8'), '# About');
  const asked = (await run.requests()).filter((r) => r.target.startsWith(`${org}/files`)).map((r) => r.target);
  assert.deepEqual(asked, [`${org}/files?name=cv%2Emd`]);
});
