// The activity tag tools and the pictures of one activity, seen by the public TypeScript SDK client
// through the real `quorvel --mcp` bridge, against the test host's state signed in to the fake API
// server, which also serves the pictures: the host's fetch seam lets the assistant's fetches reach
// that one address on this computer, and no other.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { startSignedIn } from './signed_in_host.mjs';

const org = '/v1/orgs/o1';
let run;
let client;

before(async () => {
  run = await startSignedIn('quorvel-mcp-activity-');
  client = await run.connect('claude-ai');
  assert.equal(await run.tell(`pass 127.0.0.1:${new URL(run.api).port}`), 'ok');
});

after(async () => {
  await run?.stop();
});

const tag = (id, name, priority = null) => ({ id, name, description: `About ${name}`, priority, createdAt: 1 });
const sent = async (method, target) =>
  (await run.requests()).filter((r) => r.method === method && r.target === target).map((r) => JSON.parse(r.body));

test('the tag tools check a tag before sending it and answer the tags as the server keeps them', async () => {
  const accented = 'é'.repeat(40);
  await run.script([
    { method: 'GET', path: `${org}/tags`, replies: [{ status: 200, body: { tags: [tag('t1', 'Job post'), tag('t2', 'Funding', 0)] } }] },
    { method: 'POST', path: `${org}/tags`, replies: [{ status: 200, body: tag('t3', accented) }] },
    { method: 'PUT', path: `${org}/tags/priority`, replies: [{ status: 200, body: { tags: [tag('t1', 'Job post', 1), tag('t2', 'Funding', 0)] } }] },
  ]);

  const listed = await client.callTool({ name: 'list_tags', arguments: {} });
  assert.equal(listed.isError, false, listed.content[0].text);
  assert.deepEqual(listed.structuredContent, { tags: [tag('t1', 'Job post'), tag('t2', 'Funding', 0)] });
  assert.deepEqual(JSON.parse(listed.content[0].text), listed.structuredContent);

  const long = await client.callTool({ name: 'add_tag', arguments: { name: 'a'.repeat(41), description: 'Jobs.' } });
  assert.equal(long.isError, true);
  assert.equal(long.content[0].text, "a tag's name is at most 40 characters; say more in its description");
  const added = await client.callTool({ name: 'add_tag', arguments: { name: ` ${accented} `, description: 'In French.' } });
  assert.equal(added.isError, false, added.content[0].text);
  assert.deepEqual(added.structuredContent, tag('t3', accented));
  assert.deepEqual(await sent('POST', `${org}/tags`), [{ name: ` ${accented} `, description: 'In French.' }]);

  const ranked = await client.callTool({ name: 'set_priority_tags', arguments: { tagIds: ['t2', 't9', 't1', 't2'] } });
  assert.deepEqual(ranked.structuredContent, { tags: [tag('t1', 'Job post', 1), tag('t2', 'Funding', 0)] });
  assert.deepEqual(await sent('PUT', `${org}/tags/priority`), [{ ids: ['t2', 't9', 't1', 't2'] }]);

  const unknown = await client.callTool({ name: 'set_activity_tags', arguments: { activityId: 'a1', tags: [' nope ', 'JOB POST', 'Other'] } });
  assert.equal(unknown.isError, true);
  assert.equal(unknown.content[0].text, 'no tag named "nope", "Other"; the tags are "Job post", "Funding"');
  assert.deepEqual(await sent('PUT', `${org}/activities/a1/tags`), []);
});

test('view_activity_media attaches the pictures that can be had, within 5 MiB, and never follows a hop off the passed address', async () => {
  // Another address on this computer, which the seam does not pass: nothing may reach it.
  let inside = 0;
  const elsewhere = createServer((req, res) => { inside += 1; res.end('no'); });
  await new Promise((resolve) => elsewhere.listen(0, '127.0.0.2', resolve));
  const exact = 'p'.repeat(5242880);
  const picture = (name) => `${run.api}/pictures/${name}`;
  const images = ['exact', 'expired', 'drawing', 'over', 'hop']
    .map((name) => ({ kind: 'photo', url: picture(name), width: null, height: null }));
  const activity = {
    id: 'a1', leadId: 'l1', leadUrl: 'https://www.linkedin.com/in/ada', kind: 'post',
    url: 'https://www.linkedin.com/feed/update/a1', text: '', media: { images }, tags: [], createdAt: 1,
  };
  try {
    await run.script([
      { method: 'GET', path: `${org}/activities/a1`, replies: [{ status: 200, body: activity }] },
      { method: 'GET', path: '/pictures/exact', replies: [{ status: 200, body: exact, headers: { 'content-type': 'IMAGE/PNG ; x=1' } }] },
      { method: 'GET', path: '/pictures/expired', replies: [{ status: 404, body: { error: 'gone' } }] },
      { method: 'GET', path: '/pictures/drawing', replies: [{ status: 200, body: '<svg/>', headers: { 'content-type': 'image/svg+xml' } }] },
      { method: 'GET', path: '/pictures/over', replies: [{ status: 200, body: `${exact}p`, headers: { 'content-type': 'image/jpeg' } }] },
      { method: 'GET', path: '/pictures/hop', replies: [{ status: 302, body: '', headers: { location: `http://127.0.0.2:${elsewhere.address().port}/p.png` } }] },
    ]);
    const shown = await client.callTool({ name: 'view_activity_media', arguments: { activityId: 'a1' } });
    assert.equal(shown.isError, false, shown.content[0].text);
    assert.equal(shown.structuredContent, undefined);
    assert.equal(shown.content.length, 2);
    assert.deepEqual(shown.content[0], { type: 'text', text: JSON.stringify({ attached: 1, images, card: null }) });
    assert.equal(shown.content[1].type, 'image');
    assert.equal(shown.content[1].mimeType, 'image/png');
    assert.equal(Buffer.from(shown.content[1].data, 'base64').toString(), exact);
    assert.equal(inside, 0);
    const fetched = (await run.requests()).filter((r) => r.target.startsWith('/pictures/')).map((r) => r.target);
    assert.deepEqual(fetched, images.map((image) => new URL(image.url).pathname));

    await run.script([{ method: 'GET', path: `${org}/activities/a2`, replies: [{ status: 404, body: { error: 'No such activity.' } }] }]);
    const unknown = await client.callTool({ name: 'view_activity_media', arguments: { activityId: 'a2' } });
    assert.equal(unknown.isError, true);
    assert.equal(unknown.content[0].text, 'no activity with id a2');
  } finally {
    await new Promise((resolve) => elsewhere.close(resolve));
  }
});

test('get_activity cuts a page to 40,000 bytes of activities and points next at the first one left out', async () => {
  const activities = Array.from({ length: 60 }, (_, i) => ({
    id: `a${i + 1}`, leadId: 'l1', leadUrl: 'https://www.linkedin.com/in/ada', kind: 'post',
    url: `https://www.linkedin.com/feed/update/a${i + 1}`, text: 'x'.repeat(900), media: { images: [] }, tags: [],
    createdAt: 1,
  }));
  await run.script([{ method: 'GET', path: `${org}/feed`, replies: [{ status: 200, body: { activities, next: 'a61' } }] }]);
  const page = await client.callTool({ name: 'get_activity', arguments: { kind: 'post', limit: 500 } });
  assert.equal(page.isError, false, page.content[0].text);
  const kept = page.structuredContent.activities;
  const bytes = (list) => list.reduce((sum, activity) => sum + Buffer.byteLength(JSON.stringify(activity)), 0);
  assert.ok(kept.length > 1 && kept.length < 60, `${kept.length} kept`);
  assert.ok(bytes(kept) <= 40000);
  // The first one left out would not have fitted; the next call starts at it.
  const first = { ...kept[0], id: `a${kept.length + 1}`, url: `https://www.linkedin.com/feed/update/a${kept.length + 1}` };
  assert.ok(bytes(kept) + Buffer.byteLength(JSON.stringify(first)) > 40000);
  assert.equal(page.structuredContent.next, `a${kept.length + 1}`);
  assert.equal(page.content[0].text, JSON.stringify(page.structuredContent));
  const asked = (await run.requests()).filter((r) => r.target.startsWith(`${org}/feed`)).map((r) => r.target);
  assert.deepEqual(asked, [`${org}/feed?kind=post&limit=100`]);
});
