// The tools on the member's own strategy, the brief and the text check, seen by the public TypeScript
// SDK client through the real `quorvel --mcp` bridge, against the fake API server: the test host's
// state is signed in to it with a saved session.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSignedIn } from './signed_in_host.mjs';

let run;
let client;
const script = (routes) => run.script(routes);
const requests = () => run.requests();

const draftPath = '/v1/orgs/o1/me/strategy/draft';
const version = { id: 'v3', number: 3, savedBy: 'u1', savedAt: 1792000000000 };
const draft = (strategy) => ({ strategy, basedOn: 'v3', updatedBy: 'u1', updatedAt: 1792000000001 });
const fact = (text) => ({ text, source: null });

before(async () => {
  run = await startSignedIn('quorvel-mcp-member-strategy-');
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
});

test('two items set at once both reach the draft: the second read waits for the first save', async () => {
  // The first read is slow: without the draft's lock the other call would read the same draft and
  // its save would drop the first item.
  await script([
    { method: 'GET', path: draftPath, replies: [
      { status: 200, body: draft({ facts: [] }), delayMs: 300 },
      { status: 200, body: draft({ facts: [fact('first')] }) },
    ] },
    { method: 'PUT', path: draftPath, replies: [
      { status: 200, body: draft({ facts: [fact('first')] }) },
      { status: 200, body: draft({ facts: [fact('first'), fact('second')] }) },
    ] },
  ]);
  const before = (await requests()).length;
  const set = (text) => client.callTool({ name: 'set_member_strategy_item', arguments: { item: { kind: 'fact', value: { text } } } });
  const answers = await Promise.all([set('a'), set('b')]);
  for (const answer of answers) assert.equal(answer.isError, false, answer.content[0].text);

  const sent = (await requests()).slice(before).filter((r) => r.target === draftPath);
  assert.deepEqual(sent.map((r) => r.method), ['GET', 'PUT', 'GET', 'PUT']);
  const saved = JSON.parse(sent[3].body).facts.map((f) => f.text);
  assert.equal(saved.length, 2);
  assert.equal(saved[0], 'first');
});

test('a place past the end is refused with why, and nothing is saved', async () => {
  await script([
    { method: 'GET', path: draftPath, replies: [{ status: 200, body: draft({ goals: ['sales', 'hiring'] }) }] },
  ]);
  const before = (await requests()).length;
  const past = await client.callTool({ name: 'remove_member_strategy_item', arguments: { list: 'goals', at: 3 } });
  assert.equal(past.isError, true);
  assert.deepEqual(past.content, [{ type: 'text', text: 'There is no goal at 3: the draft has 2 (0 to 1).' }]);
  const empty = await client.callTool({ name: 'set_member_strategy_item', arguments: { item: { kind: 'example', value: { verdict: 'good', why: 'Plain.' } }, at: 0 } });
  assert.equal(empty.content[0].text, 'There is no example at 0: the draft has none.');
  assert.deepEqual((await requests()).slice(before).map((r) => r.method), ['GET', 'GET']);
});

test('an item of a kind it does not know is refused naming the eight, before any request', async () => {
  const before = (await requests()).length;
  const refused = await client.callTool({ name: 'set_member_strategy_item', arguments: { item: { kind: 'org-pillars', value: { id: 'fear' } } } });
  assert.equal(refused.isError, true);
  assert.equal(refused.content[0].text,
    'failed to deserialize parameters: unknown variant `org-pillars`, expected one of `role`, `instructions`, '
    + '`expertise`, `fact`, `goal`, `org-pillar`, `pillar`, `example`');
  assert.equal((await requests()).length, before);
});

test('publishing with nothing drafted sends nothing more; with a draft, one PUT of its strategy', async () => {
  await script([
    { method: 'GET', path: draftPath, replies: [{ status: 200, body: null }, { status: 200, body: draft({ role: 'CFO' }) }] },
    { method: 'PUT', path: '/v1/orgs/o1/me/strategy', replies: [{ status: 200, body: { strategy: { role: 'CFO' }, version } }] },
  ]);
  const before = (await requests()).length;
  const nothing = await client.callTool({ name: 'publish_member_strategy', arguments: {} });
  assert.equal(nothing.isError, true);
  assert.equal(nothing.content[0].text, 'Nothing is drafted to publish: draft your strategy first.');
  const published = await client.callTool({ name: 'publish_member_strategy', arguments: {} });
  assert.equal(published.isError, false, published.content[0].text);
  assert.deepEqual(published.structuredContent.version, version);
  const sent = (await requests()).slice(before);
  assert.deepEqual(sent.map((r) => `${r.method} ${r.target}`), [`GET ${draftPath}`, `GET ${draftPath}`, 'PUT /v1/orgs/o1/me/strategy']);
  assert.equal(JSON.parse(sent[2].body).role, 'CFO');
});

test('check_text answers no findings for an empty text, and its answer as compact text', async () => {
  await script([
    { method: 'GET', path: '/v1/orgs/o1/strategy', replies: [{ status: 200, body: { strategy: {}, version: null } }] },
    { method: 'GET', path: '/v1/orgs/o1/me/strategy', replies: [{ status: 200, body: { strategy: {}, version: null } }] },
  ]);
  const checked = await client.callTool({ name: 'check_text', arguments: { text: '', task: 'reply' } });
  assert.equal(checked.isError, false, checked.content[0].text);
  assert.deepEqual(checked.structuredContent, { findings: [] });
  assert.deepEqual(checked.content, [{ type: 'text', text: '{"findings":[]}' }]);
});
