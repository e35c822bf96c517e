// The MCP server seen by the public TypeScript SDK client, through the real `quorvel --mcp` bridge,
// in a HOME of its own. The application's state and server run in the test host, which signs in and
// out and keeps pages when told (app.test.mjs reaches the real window application).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { AjvJsonSchemaValidator } from '@modelcontextprotocol/sdk/validation/ajv';
import { logEntries } from './log_file.mjs';
import { homeEnv } from './home_env.mjs';

const executable = process.env.QUORVEL_EXECUTABLE;
const hostProgram = process.env.QUORVEL_MCP_HOST;
assert.ok(executable && hostProgram, 'QUORVEL_EXECUTABLE and QUORVEL_MCP_HOST name the programs under test');

const home = mkdtempSync(path.join(tmpdir(), 'quorvel-mcp-'));
const env = { ...homeEnv(home), PATH: process.env.PATH ?? '/usr/bin:/bin' };
const dataFolder = path.join(home, '.local', 'share', 'net.veskand.quorvel');

let host;
let hostLines;
const clients = [];

// One line on the host's standard input, answered by one line on its output.
async function tell(line) {
  host.stdin.write(line + '\n');
  const { value } = await hostLines.next();
  return value;
}

async function connect(name) {
  const client = new Client({ name, version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: executable, args: ['--mcp'], env, stderr: 'pipe' }));
  clients.push(client);
  return client;
}

// A bridge driven by hand, for what the SDK does not let a test choose (the protocol version asked).
function rawBridge() {
  const child = spawn(executable, ['--mcp'], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  return {
    async ask(message) {
      child.stdin.write(JSON.stringify(message) + '\n');
      return JSON.parse((await lines.next()).value);
    },
    async send(text) {
      child.stdin.write(text + '\n');
      return JSON.parse((await lines.next()).value);
    },
    close() {
      child.stdin.end();
    },
  };
}

const page = {
  url: 'https://www.linkedin.com/in/ada-lovelace/',
  title: 'Ada Lovelace | LinkedIn',
  html: '<html><body><h1>Ada Lovelace</h1><a href="/in/ada">Ada</a></body></html>',
  text: 'Ada Lovelace\nFounder at Acme\n\nFounder at Acme\nLondon',
  links: [{ text: 'Ada', href: 'https://www.linkedin.com/in/ada/' }],
};
let pageId;

before(async () => {
  host = spawn(hostProgram, [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  hostLines = createInterface({ input: host.stdout })[Symbol.asyncIterator]();
  assert.equal((await hostLines.next()).value, 'ready');
  assert.equal(await tell('sign-in'), 'ok');
  const kept = await tell('keep ' + JSON.stringify(page));
  assert.match(kept, /^kept [0-9a-f-]{36}$/);
  pageId = kept.slice(5);
});

after(async () => {
  for (const client of clients) await client.close().catch(() => {});
  host?.stdin.end();
  await new Promise((resolve) => (host.exitCode !== null ? resolve() : host.once('exit', resolve)));
  rmSync(home, { recursive: true, force: true });
});

test('initializes with the server information and negotiates the protocol version', async () => {
  const client = await connect('claude-ai');
  assert.deepEqual(client.getServerVersion(), { name: 'quorvel', version: '2.17.0' });
  assert.deepEqual(client.getServerCapabilities(), { tools: {} });
  const instructions = client.getInstructions();
  assert.ok(instructions.startsWith('Quorvel monitors LinkedIn leads.'));
  assert.ok(instructions.endsWith('ask for only what you need when you need few fields of many items.'));

  const cases = [
    ['2025-06-18', '2025-06-18', {}],
    ['2026-07-28', '2026-07-28', undefined],
    ['1999-01-01', '2026-07-28', undefined],
  ];
  for (const [asked, agreed, pingResult] of cases) {
    const bridge = rawBridge();
    const init = await bridge.ask({
      jsonrpc: '2.0', id: 1, method: 'initialize',
      params: { protocolVersion: asked, capabilities: {}, clientInfo: { name: 'raw', version: '1' } },
    });
    assert.equal(init.id, 1);
    assert.equal(init.result.protocolVersion, agreed, `asked ${asked}`);
    const ping = await bridge.ask({ jsonrpc: '2.0', id: 'p', method: 'ping' });
    if (pingResult) assert.deepEqual(ping.result, pingResult);
    else assert.deepEqual(ping.error, { code: -32601, message: 'ping' });
    bridge.close();
  }
});

test('answers a probe before initialize as not found, and initializes on the same connection', async () => {
  // What a client of both eras sends first: server/discover, falling back to initialize on an error.
  const bridge = rawBridge();
  const probe = await bridge.ask({ jsonrpc: '2.0', id: 0, method: 'server/discover', params: {} });
  assert.deepEqual(probe, { jsonrpc: '2.0', id: 0, error: { code: -32601, message: 'server/discover' } });
  const init = await bridge.ask({
    jsonrpc: '2.0', id: 1, method: 'initialize',
    params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'raw', version: '1' } },
  });
  assert.equal(init.result.protocolVersion, '2025-06-18');
  const listed = await bridge.ask({ jsonrpc: '2.0', id: 2, method: 'tools/list' });
  assert.ok(listed.result.tools.length > 0);
  bridge.close();
});

test('lists the tools of either router in byte order, each schema usable by the SDK', async () => {
  const validator = new AjvJsonSchemaValidator();
  for (const name of ['claude-ai', 'quorvel-extension']) {
    const client = await connect(name);
    const { tools, nextCursor } = await client.listTools();
    assert.equal(nextCursor, undefined);
    const names = tools.map((t) => t.name);
    assert.deepEqual(names, [...names].sort());
    for (const tool of ['grep_page', 'list_page_links', 'read_page', 'read_page_html', 'read_page_text'])
      assert.ok(names.includes(tool), `${name} lists ${tool}`);
    for (const tool of tools) {
      assert.equal(tool.inputSchema.type, 'object');
      assert.equal(tool.inputSchema.properties.fields.type, 'array');
      // A tool that answers pictures has no structured answer to describe.
      if (['view_activity_media', 'view_asset'].includes(tool.name)) {
        assert.equal(tool.outputSchema, undefined);
      } else {
        assert.equal(tool.outputSchema.type, 'object', `${tool.name}'s answer is an object`);
        assert.ok(!JSON.stringify(tool.outputSchema).includes('"required"'), `${tool.name} lists no required`);
        assert.doesNotThrow(() => validator.getValidator(tool.outputSchema), tool.name);
      }
      assert.doesNotThrow(() => validator.getValidator(tool.inputSchema), tool.name);
    }
  }
});

// Chrome's framing: a 4-byte length in the machine's order (little-endian here), then the JSON.
function framed(message) {
  const body = Buffer.from(JSON.stringify(message));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(body.length);
  return Buffer.concat([length, body]);
}

// The frames the host hands Chrome, read as they come.
function frames(stream) {
  let pending = Buffer.alloc(0);
  const waiting = [];
  const ready = [];
  stream.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    while (pending.length >= 4 && pending.length >= 4 + pending.readUInt32LE(0)) {
      const length = pending.readUInt32LE(0);
      const frame = { length, message: JSON.parse(pending.subarray(4, 4 + length).toString('utf8')) };
      pending = pending.subarray(4 + length);
      if (waiting.length) waiting.shift()(frame);
      else ready.push(frame);
    }
  });
  return () => (ready.length ? Promise.resolve(ready.shift()) : new Promise((resolve) => waiting.push(resolve)));
}

test('lists the extension its tools through the Chrome host, within what Chrome takes', async () => {
  const chrome = spawn(executable, ['chrome-extension://hkbdmfjpcolgnaeihopkbmcjadlfnjgl/'],
    { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const next = frames(chrome.stdout);
  chrome.stdin.write(framed({
    jsonrpc: '2.0', id: 1, method: 'initialize',
    params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'quorvel-extension', version: '1' } },
  }));
  assert.equal((await next()).message.result.serverInfo.name, 'quorvel');
  chrome.stdin.write(framed({ jsonrpc: '2.0', id: 2, method: 'tools/list' }));
  const listed = await next();
  chrome.stdin.end();
  assert.equal(listed.message.error, undefined, JSON.stringify(listed.message.error));
  assert.ok(listed.length <= 900_000, `the listing is ${listed.length} bytes`);
  const { tools } = listed.message.result;
  assert.ok(tools.some((t) => t.name === 'send_message'), 'the chat tools are listed');
  // Each answer schema compiles alone, with a validator of its own, and all of them in the reverse of
  // the listing's order in one; they say what they did.
  const answering = tools.filter((t) => t.outputSchema);
  const checks = new Map(answering.map((t) => [t.name, new AjvJsonSchemaValidator().getValidator(t.outputSchema)]));
  const reversed = new AjvJsonSchemaValidator();
  for (const tool of [...answering].reverse())
    assert.doesNotThrow(() => reversed.getValidator(tool.outputSchema), tool.name);
  const snoozed = checks.get('snooze_activity');
  assert.equal(snoozed({ activity: { id: 'a1', kind: 'post' } }).valid, true);
  assert.match(snoozed({ activity: { id: 7 } }).errorMessage, /activity\/id must be string/);
  assert.match(snoozed({ activity: { id: 'a1', kind: 'nope' } }).errorMessage, /activity\/kind/);
});

test('answers a call with structured content and the same JSON as text', async () => {
  const client = await connect('claude-ai');
  await client.listTools();  // the SDK then checks the answer against its schema
  const result = await client.callTool({ name: 'read_page', arguments: { pageId } });
  assert.equal(result.isError, false);
  assert.deepEqual(result.structuredContent, {
    url: page.url, title: page.title, lines: 3, links: 1, htmlLength: page.html.length,
    start: '1: Ada Lovelace\n2: Founder at Acme\n3: London',
  });
  assert.equal(result.content.length, 1);
  assert.deepEqual(JSON.parse(result.content[0].text), result.structuredContent);

  const entry = logEntries(dataFolder).findLast((e) => e.event === 'mcp-called' && e.message === 'read_page');
  assert.ok(entry, 'the call is logged');
  assert.equal(entry.level, 'info');
  assert.deepEqual(Object.keys(entry.context), ['client', 'ms', 'failed']);
  assert.equal(entry.context.client, 'claude-ai');
  assert.equal(entry.context.failed, false);
});

test('answers arguments that do not read as an error result, and an unknown tool as -32602', async () => {
  const client = await connect('claude-ai');
  const missing = await client.callTool({ name: 'read_page_html', arguments: { pageId } });
  assert.equal(missing.isError, true);
  assert.deepEqual(missing.content, [{ type: 'text', text: 'failed to deserialize parameters: missing field `from`' }]);
  assert.equal(missing.structuredContent, undefined);

  await assert.rejects(client.callTool({ name: 'no_such_tool', arguments: {} }), (e) => {
    assert.equal(e.code, -32602);
    assert.match(e.message, /tool not found/);
    return true;
  });
  const entry = logEntries(dataFolder).findLast((e) => e.event === 'mcp-called' && e.message === 'no_such_tool');
  assert.equal(entry?.context.failed, true);

  // A member given twice is refused like any other argument that does not read.
  const bridge = rawBridge();
  await bridge.ask({
    jsonrpc: '2.0', id: 1, method: 'initialize',
    params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'raw', version: '1' } },
  });
  const twice = await bridge.send(
    `{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"read_page","arguments":{"pageId":"${pageId}","pageId":"x"}}}`);
  assert.equal(twice.result.isError, true);
  assert.equal(twice.result.content[0].text, 'failed to deserialize parameters: duplicate field `pageId`');
  bridge.close();
});

test('refuses calls while nobody is signed in, without a reconnection', async () => {
  const client = await connect('claude-ai');
  assert.equal(await tell('sign-out'), 'ok');
  try {
    const refused = await client.callTool({ name: 'read_page', arguments: { pageId } });
    assert.equal(refused.isError, true);
    assert.equal(refused.content[0].text,
      'No one is signed in to Quorvel on this computer. Open the Quorvel window and sign in first.');
    const unknown = await client.callTool({ name: 'no_such_tool', arguments: {} });
    assert.equal(unknown.isError, true, 'the refusal comes before the tool is looked up');
  } finally {
    assert.equal(await tell('sign-in'), 'ok');
  }
  const again = await client.callTool({ name: 'read_page', arguments: { pageId } });
  assert.equal(again.isError, false);
});

test('cuts the answer down to the fields asked for', async () => {
  const client = await connect('claude-ai');
  await client.listTools();
  const cut = await client.callTool({ name: 'read_page_text', arguments: { pageId, fields: ['text'] } });
  assert.deepEqual(cut.structuredContent, { text: '1: Ada Lovelace\n2: Founder at Acme\n3: London' });
  assert.deepEqual(cut.content, [{ type: 'text', text: JSON.stringify(cut.structuredContent) }]);

  const whole = await client.callTool({ name: 'read_page_text', arguments: { pageId, fields: ['nothing.here'] } });
  assert.deepEqual(Object.keys(whole.structuredContent), ['from', 'to', 'total', 'text']);

  const malformed = await client.callTool({ name: 'read_page_text', arguments: { pageId, fields: 'text' } });
  assert.equal(malformed.isError, true);
  assert.equal(malformed.content[0].text, '`fields` is a list of dotted paths, e.g. ["name", "leads.name"].');
});
