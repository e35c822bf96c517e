// The chat tools seen by the public TypeScript SDK client as the browser extension, through the
// real `quorvel --mcp` bridge, against the fake API server: the test host's state is signed in to
// it with a saved session.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { sourceDir, startSignedIn } from './signed_in_host.mjs';

let run;
const connect = (name) => run.connect(name);
const golden = () => JSON.parse(readFileSync(path.join(sourceDir, 'desktop/golden/mcp.chat_tools.json'), 'utf8'));

before(async () => {
  run = await startSignedIn('quorvel-mcp-chats-');
});

after(async () => {
  await run?.stop();
});

test('lists the chat tools as the golden listing pins them to the extension, and to no other client', async () => {
  const pinned = golden().tools;
  const names = pinned.map((t) => t.name);
  const extension = new Map((await (await connect('quorvel-extension')).listTools()).tools.map((t) => [t.name, t]));
  for (const tool of pinned) assert.deepEqual(extension.get(tool.name), tool, tool.name);
  for (const other of ['claude-ai', 'quorvel-extension-beta', 'Quorvel-Extension']) {
    const listed = (await (await connect(other)).listTools()).tools.map((t) => t.name);
    assert.ok(listed.includes('read_page'), other);
    assert.deepEqual(listed.filter((name) => names.includes(name)), [], other);
    assert.equal(listed.length, extension.size - names.length, other);
  }
});

test('get_chat answers null for a chat the server does not know, as a result', async () => {
  await run.script([
    { method: 'GET', path: '/v1/orgs/o1/chats/gone', replies: [{ status: 404, body: { error: 'No such chat.' } }] },
  ]);
  const client = await connect('quorvel-extension');
  await client.listTools();  // the SDK then checks the answer against its output schema
  const result = await client.callTool({ name: 'get_chat', arguments: { chatId: 'gone' } });
  assert.equal(result.isError, false, result.content[0].text);
  assert.deepEqual(result.structuredContent, { chat: null });
  assert.deepEqual(result.content, [{ type: 'text', text: '{"chat":null}' }]);
});

test('get_chat_changes refuses since given null and a key it does not declare, before reaching the server', async () => {
  const client = await connect('quorvel-extension');
  const before = (await run.requests()).length;
  for (const [args, reason] of [
    [{ chatId: 'c1', since: null }, 'invalid type: null, expected struct ChatSince'],
    [{ chatId: 'c1', chat_id: 'c1' }, 'unknown field `chat_id`, expected `chatId` or `since`'],
    [{ chatId: 'c1', since: { after: 'm1', limit: 5 } }, 'unknown field `limit`, expected `after` or `refresh`'],
  ]) {
    const refused = await client.callTool({ name: 'get_chat_changes', arguments: args });
    assert.equal(refused.isError, true, JSON.stringify(args));
    assert.deepEqual(refused.content, [{ type: 'text', text: `failed to deserialize parameters: ${reason}` }]);
  }
  assert.equal((await run.requests()).length, before);
});
