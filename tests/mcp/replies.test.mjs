// The response and profile view tools of the main catalogue seen by the public TypeScript SDK
// client, through the real `quorvel --mcp` bridge, against the state signed in to the fake API.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSignedIn } from './signed_in_host.mjs';

let run;
let client;

before(async () => {
  run = await startSignedIn('quorvel-mcp-replies-');
  client = await run.connect('claude-ai');
});

after(async () => {
  await run?.stop();
});

const notice = {
  commentUrn: 'urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)',
  commentText: 'Congratulations on the…',
  response: { part: 'reaction', reaction: 'like' },
  by: { name: ' Dana Hollis ', url: ' ' },
  madeAt: 1791000000000,
};

async function failure(name, args) {
  const answer = await client.callTool({ name, arguments: args });
  assert.equal(answer.isError, true, JSON.stringify(answer));
  return answer.content[0].text;
}

test('record_response refuses what names no comment before sending, and sends the rest tidied', async () => {
  const before = (await run.requests()).length;
  const cases = [
    [{ ...notice, commentUrn: 'urn:li:activity:123' }, 'urn:li:activity:123 names no comment'],
    [{ ...notice, commentUrn: 'urn:li:comment:(123,456)' }, 'urn:li:comment:(123,456) names no comment'],
    [{ ...notice, by: { name: '  ' } }, 'who answered has no name'],
    [{ ...notice, response: { part: 'reply', text: 'Hi', urn: 'urn:li:activity:9' } },
      "the reply's urn:li:activity:9 names no comment"],
    [{ ...notice, response: { part: 'reply', text: ' \n', urn: 'urn:li:comment:(activity:1,2)' } }, 'the reply is empty'],
  ];
  for (const [args, sentence] of cases) assert.equal(await failure('record_response', args), sentence);
  assert.equal((await run.requests()).length, before);

  await run.script([{ method: 'POST', path: '/v1/orgs/o1/responses', replies: [{ status: 200, body: { activities: [] } }] }]);
  const recorded = await client.callTool({ name: 'record_response', arguments: notice });
  assert.equal(recorded.isError, false, recorded.content[0].text);
  assert.deepEqual(recorded.structuredContent, { activities: [] });
  const posted = (await run.requests()).filter((r) => r.target === '/v1/orgs/o1/responses');
  assert.deepEqual(JSON.parse(posted.at(-1).body), {
    ...notice, by: { name: 'Dana Hollis', url: null },
  });
});

test('record_profile_views names the viewer without precision before looking for the org', async () => {
  const before = (await run.requests()).length;
  const viewers = [
    { profile: 'https://www.linkedin.com/in/ada', viewedAt: 5, precision: 60000 },
    { profile: 'https://www.linkedin.com/in/bo', viewedAt: 5, precision: 0 },
  ];
  assert.equal(await failure('record_profile_views', { viewers }),
    'the view by https://www.linkedin.com/in/bo has no precision: give the unit its time is rounded to');
  assert.equal((await run.requests()).length, before);
});

test('list_profile_views with the most days asks for every view since 1970', async () => {
  await run.script([{ method: 'GET', path: '/v1/orgs/o1/profile-views', replies: [{ status: 200, body: { leads: [] } }] }]);
  const listed = await client.callTool({ name: 'list_profile_views', arguments: { days: 4294967295 } });
  assert.equal(listed.isError, false, listed.content[0].text);
  assert.deepEqual(listed.structuredContent, { leads: [] });
  const asked = (await run.requests()).filter((r) => r.target.startsWith('/v1/orgs/o1/profile-views'));
  assert.equal(asked.at(-1).target, '/v1/orgs/o1/profile-views?since=0');
});
