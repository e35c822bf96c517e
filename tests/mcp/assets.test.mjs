// The asset tools seen by the public TypeScript SDK client, through the real `quorvel --mcp` bridge,
// against the fake API server, which also stands for the web host a file is fetched from: the
// host's fetch seam lets that one loopback address through, as if it were a public one.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSignedIn } from './signed_in_host.mjs';

let run;
let client;
const org = '/v1/orgs/o1';
const asset = {
  id: 'a1', kind: 'image', name: 'team.png', mime: 'image/png', bytes: 3, purpose: 'design-system', shippedAt: null,
  note: 'Primary logo', alt: null, source: 'url', sourceUrl: null, tags: [], inUse: null, createdBy: 'u1',
  createdAt: 1, updatedAt: 2,
};

before(async () => {
  run = await startSignedIn('quorvel-mcp-assets-');
  assert.equal(await run.tell(`pass 127.0.0.1:${new URL(run.api).port}`), 'ok');
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
});

test('add_asset fetches a public file, adds it with its note and refuses a private address', async () => {
  const port = new URL(run.api).port;
  const address = `http://127.0.0.1:${port}/files/team.png`;
  await run.script([
    { method: 'GET', path: '/files/team.png', replies: [{ status: 200, body: 'png', headers: { 'content-type': 'image/png' } }] },
    { method: 'POST', path: `${org}/assets`, replies: [{ status: 200, body: { ...asset, note: null } }] },
    { method: 'PUT', path: `${org}/assets/a1`, replies: [{ status: 200, body: asset }] },
  ]);
  const listed = await client.listTools();
  const names = listed.tools.map((t) => t.name);
  for (const tool of ['list_assets', 'get_asset', 'get_asset_link', 'view_asset', 'add_asset', 'update_asset',
    'remove_asset', 'download_asset'])
    assert.ok(names.includes(tool), tool);

  const added = await client.callTool({
    name: 'add_asset', arguments: { url: address, purpose: 'design-system', note: 'Primary logo' },
  });
  assert.equal(added.isError, false, added.content[0].text);
  assert.deepEqual(added.structuredContent, asset);
  const sent = (await run.requests()).filter((r) => r.target.startsWith(`${org}/assets`));
  assert.equal(sent[0].target,
    `${org}/assets?name=team%2Epng&purpose=design-system&source=url&sourceUrl=` +
    encodeURIComponent(address).replace(/[.!'()*~]/g, (c) => '%' + c.charCodeAt(0).toString(16).toUpperCase()));
  assert.equal(sent[0].body, 'png');
  assert.equal(sent[1].body, '{"note":"Primary logo"}');

  const inward = await client.callTool({
    name: 'add_asset', arguments: { url: `http://10.0.0.5:${port}/x`, purpose: 'content' },
  });
  assert.equal(inward.isError, true);
  assert.equal(inward.content[0].text,
    `http://10.0.0.5:${port}/x points into this computer or its local network, which Quorvel does not fetch for the assistant`);
});
