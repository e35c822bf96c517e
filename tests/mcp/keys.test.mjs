// The service key tools seen by the public TypeScript SDK client, through the real `quorvel --mcp`
// bridge, against the application's state signed in to the fake API server: what the server is sent,
// and that no key reaches the event log.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { startSignedIn } from './signed_in_host.mjs';

const token = 'apify_api_Q7rT2mZx9LkW';
const key = 'zk_live_V3nB8cQ1sD';
const refusedKey = 'zk_live_H6 jP0';

let run;
let client;

before(async () => {
  run = await startSignedIn('quorvel-mcp-keys-');
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
});

test('the secrets reach the server once each and never the answer, the log or a refusal', async () => {
  await run.script([
    { method: 'PUT', path: '/v1/orgs/o1/secrets/apify-token', replies: [{ status: 200, body: { hint: 'ap…kW' } }] },
    { method: 'PUT', path: '/v1/orgs/o1/secrets/zezarir-key', replies: [{ status: 200, body: { hint: 'zk…sD' } }] },
  ]);
  const saved = await client.callTool({ name: 'set_apify_token', arguments: { token: ` ${token} ` } });
  assert.equal(saved.isError, false, saved.content[0].text);
  assert.deepEqual(saved.structuredContent, { message: 'Saved.' });
  const keyed = await client.callTool({ name: 'set_zezarir_key', arguments: { key } });
  assert.deepEqual(keyed.structuredContent, {
    message: 'Saved. Choose the LinkedIn account to comment as with set_zezarir_platform.',
  });
  const refused = await client.callTool({ name: 'set_zezarir_key', arguments: { key: refusedKey } });
  assert.equal(refused.isError, true);
  assert.match(refused.content[0].text, /^that does not look like a Zezarir API key: copy it from /);

  const puts = (await run.requests()).filter((r) => r.method === 'PUT');
  assert.deepEqual(puts.map((r) => [r.target, JSON.parse(r.body)]), [
    ['/v1/orgs/o1/secrets/apify-token', { value: token }],
    ['/v1/orgs/o1/secrets/zezarir-key', { value: key }],
  ]);
  for (const answer of [saved, keyed, refused]) {
    const text = JSON.stringify(answer);
    for (const secret of [token, key, refusedKey]) assert.ok(!text.includes(secret), 'an answer echoes a secret');
  }

  const logFile = path.join(run.dataFolder, 'logs.jsonl');
  assert.ok(existsSync(logFile));
  const log = readFileSync(logFile, 'utf8');
  assert.match(log, /"mcp-called","message":"set_apify_token"/);
  for (const secret of [token, key, refusedKey, 'zk_live_H6']) assert.ok(!log.includes(secret), `the log holds ${secret}`);

  const logged = await client.callTool({ name: 'get_logs', arguments: { limit: 100 } });
  assert.equal(logged.isError, false, logged.content[0].text);
  assert.ok(logged.structuredContent.entries.length > 0);
  assert.ok(!JSON.stringify(logged).includes(token));
});
