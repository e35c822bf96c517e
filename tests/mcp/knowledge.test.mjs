// The knowledge view seen by the public TypeScript SDK client, through the real `quorvel --mcp`
// bridge, against the fake API server: the test host's state is signed in to it with a saved session
// and keeps its knowledge folder in the HOME's data folder.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, realpathSync, symlinkSync, writeFileSync } from 'node:fs';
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

test('add_knowledge_folder refuses system trees, hidden folders and links into them before any request', async () => {
  const tree = ' is one of the system\'s folders or inside one: the AI engine reads only folders of your own files';
  const hidden = ' is a hidden folder or inside one, where keys and tokens tend to live: the AI engine may not read it';
  const documents = path.join(run.home, 'Documents');
  mkdirSync(path.join(run.home, '.ssh'), { recursive: true });
  mkdirSync(documents, { recursive: true });
  symlinkSync('/etc', path.join(documents, 'to-etc'));
  symlinkSync(path.join(run.home, '.ssh'), path.join(documents, 'to-keys'));
  const settingsCalls = async () => (await run.requests()).filter((r) => r.target === `${org}/me/settings`).length;
  const before = await settingsCalls();
  const refused = [
    ['/proc', '/proc' + tree],
    ['/proc/self', null],
    ['/proc/self/root', 'choose a folder that holds only what the AI engine may read about you, not your whole disk, your home folder or Quorvel\'s own data'],
    ['/etc', '/etc' + tree],
    ['/var', '/var' + tree],
    [path.join(documents, 'to-etc'), '/etc' + tree],
    [path.join(run.home, '.ssh'), realpathSync(path.join(run.home, '.ssh')) + hidden],
    [path.join(documents, 'to-keys'), realpathSync(path.join(run.home, '.ssh')) + hidden],
  ];
  for (const [folder, sentence] of refused) {
    const got = await client.callTool({ name: 'add_knowledge_folder', arguments: { path: folder } });
    assert.equal(got.isError, true, folder);
    // /proc/self resolves to the host's own process, whose id the test does not know.
    if (folder === '/proc/self') assert.match(got.content[0].text, /^\/proc\/\d+ is one of the system's folders/);
    else assert.equal(got.content[0].text, sentence, folder);
  }
  assert.equal(await settingsCalls(), before);
});

test('read_skill_file refuses a link planted in the skills mirror and reads no file through it', async () => {
  const outside = path.join(run.home, 'elsewhere');
  mkdirSync(outside, { recursive: true });
  writeFileSync(path.join(outside, 'session.json'), JSON.stringify({ token: 'secret', org: 'o1' }));
  const skill = path.join(run.dataFolder, 'skills', 'brand');
  mkdirSync(path.join(skill, 'references'), { recursive: true });
  writeFileSync(path.join(skill, 'references', 'colours.md'), '# Colours\n');
  symlinkSync(path.join(outside, 'session.json'), path.join(skill, 'references', 'session.md'));
  symlinkSync(outside, path.join(skill, 'more'));
  await run.script([{ method: 'GET', path: `${org}/skills`, replies: [{ status: 503, body: 'down' }] }]);
  for (const file of ['references/session.md', 'more/session.json']) {
    const got = await client.callTool({ name: 'read_skill_file', arguments: { name: 'brand', path: file } });
    assert.equal(got.isError, true, file);
    assert.equal(got.content[0].text,
      `${file} in brand's folder is a symbolic link or lies behind one, which Quorvel does not follow`);
    assert.doesNotMatch(got.content[0].text, /secret/);
  }
  const plain = await client.callTool({ name: 'read_skill_file', arguments: { name: 'brand', path: 'references/colours.md' } });
  assert.equal(plain.isError, false, plain.content[0].text);
  assert.match(JSON.stringify(plain.content), /# Colours/);
});
