// The lead list's tools seen by the public TypeScript SDK client, through the real `quorvel --mcp`
// bridge, against the application's state signed in to the fake API server: the query over the
// run-order snapshot, the batched changes, the blocklist and a lead's profile and activities.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSignedIn } from './signed_in_host.mjs';

const org = '/v1/orgs/o1';
const day = 86_400_000;
const url = (handle) => `https://www.linkedin.com/in/${handle}`;

function lead(id, fields = {}) {
  return {
    id, ownerId: 'u1', linkedinUrl: url(id), name: null, pictureUrl: null, headline: null, location: null,
    createdAt: 1, removedAt: null, archivedAt: null, tagIds: [], companyTagIds: [], stage: null, ...fields,
  };
}

// Added order l1..l4; the run order holds l3 (never looked up: fresh) before l1 (active, one post of
// high importance); l2 and l4 are no run candidates, so they stand last in run order.
const fixture = [
  lead('l1', { name: 'Maya Haddad', headline: 'Recruiter at Nile', location: 'Cairo, Egypt', stage: 'warm' }),
  lead('l2', { name: 'Omar Said', headline: 'Engineer', location: 'Oslo', ownerId: 'u2' }),
  lead('l3', { name: 'maya lee', headline: 'Designer', location: 'Cairo', stage: 'new' }),
  lead('l4', { name: 'Zed Ruiz', headline: 'Recruiter', location: 'Lima' }),
];

let run;
let client;

const ok = (result) => {
  assert.equal(result.isError, false, result.content?.[0]?.text);
  return result.structuredContent;
};
const failed = (result) => {
  assert.equal(result.isError, true, JSON.stringify(result.structuredContent));
  return result.content[0].text;
};
const call = (name, args = {}) => client.callTool({ name, arguments: args });

// The requests that arrive while `work` runs.
async function sent(work) {
  const before = (await run.requests()).length;
  const out = await work();
  return { out, requests: (await run.requests()).slice(before) };
}

const lines = (request) => JSON.parse(request.body).text.split('\n');

before(async () => {
  run = await startSignedIn('quorvel-mcp-leads-');
  client = await run.connect('claude-ai');
  await run.script([
    { method: 'GET', path: `${org}/leads/all`, replies: [{ status: 200, body: { leads: fixture } }] },
    {
      method: 'GET', path: `${org}/runs/candidates`, replies: [{
        status: 200, body: {
          leads: [
            { leadId: 'l1', checkedAt: Date.now() - day, postedAt: Date.now() - day, lookedUp: true, high: 1, medium: 0, tags: [] },
            { leadId: 'l3', lookedUp: false, high: 0, medium: 0, tags: [] },
          ],
        },
      }],
    },
    { method: 'GET', path: `${org}/tags`, replies: [{ status: 200, body: { tags: [] } }] },
  ]);
});

after(async () => {
  await run?.stop();
});

test('list_leads filters, orders and pages the snapshot as the query says', async () => {
  const cases = [
    [{}, ['l1', 'l2', 'l3', 'l4'], null],
    // Each word in any of the four fields, whatever the case.
    [{ search: 'recruiter CAIRO' }, ['l1'], null],
    [{ search: 'maya' }, ['l1', 'l3'], null],
    [{ regex: '^maya' }, ['l3'], null],
    [{ regex: '(?i)^maya' }, ['l1', 'l3'], null],
    [{ regex: 'in/l[24]$' }, ['l2', 'l4'], null],
    [{ profiles: [] }, [], null],
    [{ profiles: ['linkedin.com/in/l2/', 'not a profile'] }, ['l2'], null],
    [{ profiles: null, tiers: [], stages: [] }, ['l1', 'l2', 'l3', 'l4'], null],
    [{ stages: ['warm', 'new'] }, ['l1', 'l3'], null],
    [{ owners: ['u2'] }, ['l2'], null],
    [{ tiers: ['active'] }, ['l1'], null],
    [{ order: 'run' }, ['l3', 'l1', 'l2', 'l4'], null],
    [{ order: 'run', limit: 2 }, ['l3', 'l1'], 'l2'],
    [{ order: 'run', limit: 2, cursor: 'l2' }, ['l2', 'l4'], null],
    [{ limit: 0 }, ['l1'], 'l2'],
  ];
  for (const [query, ids, next] of cases) {
    const page = ok(await call('list_leads', query));
    assert.deepEqual(page.leads.map((l) => l.id), ids, JSON.stringify(query));
    assert.equal(page.next, next, JSON.stringify(query));
  }
  // A cursor that names no kept lead: an empty page, with the total of every page kept.
  const stale = ok(await call('list_leads', { search: 'maya', cursor: 'l2' }));
  assert.deepEqual(stale, { leads: [], total: 2, next: null });
  assert.deepEqual(ok(await call('list_leads', { search: 'cairo' })).leads[0], fixture[0]);
});

test('count_leads counts the same filters by tier and band, leads off the run order in all alone', async () => {
  const zero = { all: 0, high: 0, medium: 0, other: 0 };
  const everyone = { all: 4, fresh: 1, active: { all: 1, high: 1, medium: 0, other: 0 }, quiet: zero, dormant: 0 };
  const cases = [
    [{}, everyone],
    // The page's choices of tier, band, order and page play no part.
    [{ tiers: ['quiet'], importance: ['medium'], order: 'run', cursor: 'l9', limit: 1 }, everyone],
    [{ profiles: [] }, { all: 0, fresh: 0, active: zero, quiet: zero, dormant: 0 }],
    [{ search: 'maya' }, { all: 2, fresh: 1, active: { all: 1, high: 1, medium: 0, other: 0 }, quiet: zero, dormant: 0 }],
    [{ regex: 'Recruiter$' }, { all: 1, fresh: 0, active: zero, quiet: zero, dormant: 0 }],
  ];
  for (const [query, counts] of cases) assert.deepEqual(ok(await call('count_leads', query)), counts, JSON.stringify(query));
});

test('the lead query refuses a bad pattern with its sentence and unknown words before the body runs', async () => {
  for (const name of ['list_leads', 'count_leads']) {
    assert.match(failed(await call(name, { regex: '(' })), /^not a valid regular expression: ./);
    assert.match(failed(await call(name, { order: 'newest' })), /^failed to deserialize parameters: /);
    assert.match(failed(await call(name, { tiers: ['warm'] })), /^failed to deserialize parameters: /);
  }
});

test('add_leads sends 1,200 entries as three batches of 500, 500 and 200, each with every detail', async () => {
  const profiles = Array.from({ length: 1200 }, (_, i) => `linkedin.com/in/p${i}`);
  const details = [{ profile: 'linkedin.com/in/p0', name: 'Pia', headline: null }];
  const batch = (id) => ({ status: 200, body: { leads: [lead(id)], rejected: [], blacklisted: [] } });
  await run.script([{ method: 'POST', path: `${org}/leads`, replies: [batch('n1'), batch('n2'), batch('n3')] }]);
  const { out, requests } = await sent(() => call('add_leads', { profiles, details }));
  assert.deepEqual(ok(out).leads.map((l) => l.id), ['n1', 'n2', 'n3']);
  const posts = requests.filter((r) => r.method === 'POST');
  assert.deepEqual(posts.map((r) => lines(r).length), [500, 500, 200]);
  assert.deepEqual(posts.flatMap(lines), profiles);
  const sentDetails = [{ profile: 'linkedin.com/in/p0', name: 'Pia', headline: null, location: null, pictureUrl: null }];
  for (const post of posts) assert.deepEqual(JSON.parse(post.body).details, sentDetails);
});

test('add_leads fails naming the blocked profiles only when it added none', async () => {
  const sentence = ' is on your blocklist, so it was not added: remove it from the blocklist first (the Chrome extension\'s settings)';
  const cases = [
    [{ leads: [], rejected: [], blacklisted: ['linkedin.com/in/a', 'linkedin.com/in/b'] }, 'linkedin.com/in/a, linkedin.com/in/b' + sentence],
    [{ leads: [], rejected: ['nope'], blacklisted: ['linkedin.com/in/a'] }, 'linkedin.com/in/a' + sentence],
    [{ leads: [lead('n1')], rejected: [], blacklisted: ['linkedin.com/in/a'] }, null],
    [{ leads: [], rejected: ['nope'], blacklisted: [] }, null],
  ];
  for (const [answer, error] of cases) {
    await run.script([{ method: 'POST', path: `${org}/leads`, replies: [{ status: 200, body: answer }] }]);
    const result = await call('add_leads', { profiles: ['linkedin.com/in/a', 'nope'] });
    if (error) assert.equal(failed(result), error);
    else assert.deepEqual(ok(result), { leads: answer.leads, rejected: answer.rejected, blocked: answer.blacklisted });
  }
  const { out, requests } = await sent(() => call('add_leads', { profiles: [] }));
  assert.deepEqual(ok(out), { leads: [], rejected: [], blocked: [] });
  assert.deepEqual(requests, []);
});

const blocked = (id) => ({ id, linkedinUrl: url(id), createdAt: 1795000000000 });

test('block_profiles sends 1,001 entries in chunks of 500, joining the answers and summing removedLeads', async () => {
  const profiles = Array.from({ length: 1000 }, (_, i) => `linkedin.com/in/b${i}`);
  profiles.push('linkedin.com/in/x,\u00a0linkedin.com/in/y\u3000 ');
  const chunk = (id, removedLeads) => ({
    status: 200, body: { blacklisted: [{ ...blocked(id), note: 'skipped' }], rejected: [`r-${id}`], removedLeads, extra: true },
  });
  await run.script([{ method: 'POST', path: `${org}/blacklist`, replies: [chunk('k1', 2), chunk('k2', 0), chunk('k3', 5)] }]);
  const { out, requests } = await sent(() => call('block_profiles', { profiles }));
  assert.deepEqual(ok(out), {
    blocked: [blocked('k1'), blocked('k2'), blocked('k3')], rejected: ['r-k1', 'r-k2', 'r-k3'], removedLeads: 7,
  });
  const posts = requests.filter((r) => r.method === 'POST');
  assert.deepEqual(posts.map((r) => lines(r).length), [500, 500, 2]);
  assert.deepEqual(lines(posts[2]), ['linkedin.com/in/x', 'linkedin.com/in/y']);
  assert.deepEqual(posts.map((r) => Object.keys(JSON.parse(r.body))), [['text'], ['text'], ['text']]);

  const empty = await sent(() => call('block_profiles', { profiles: [' ,', ''] }));
  assert.deepEqual(ok(empty.out), { blocked: [], rejected: [], removedLeads: 0 });
  assert.deepEqual(empty.requests, []);
});

test('the blocklist tools read the server strictly and answer its list in its order', async () => {
  await run.script([
    { method: 'GET', path: `${org}/blacklist`, replies: [{ status: 200, body: { blacklisted: [blocked('k2'), blocked('k1')] } }] },
    { method: 'POST', path: `${org}/blacklist`, replies: [{ status: 200, body: { blacklisted: [{ id: 'k1', linkedinUrl: url('k1') }], rejected: [], removedLeads: 0 } }] },
  ]);
  assert.deepEqual(ok(await call('list_blocklist')), { blocked: [blocked('k2'), blocked('k1')] });
  assert.deepEqual(ok(await call('list_blocklist', { any: 1 })), { blocked: [blocked('k2'), blocked('k1')] });
  assert.equal(failed(await call('block_profiles', { profiles: ['k1'] })), 'the server answered 200 OK in an unexpected shape');
});

test('unblock_profile sends the profile percent-encoded and answers false for one not on the blocklist', async () => {
  const profile = 'https://www.linkedin.com/in/a b/?x=1';
  const target = `${org}/blacklist?profile=https%3A%2F%2Fwww%2Elinkedin%2Ecom%2Fin%2Fa%20b%2F%3Fx%3D1`;
  for (const [reply, removed] of [[{ status: 204 }, true], [{ status: 404, body: { error: 'No such entry.' } }, false]]) {
    await run.script([{ method: 'DELETE', path: target, replies: [reply] }]);
    const { out, requests } = await sent(() => call('unblock_profile', { profile }));
    assert.deepEqual(ok(out), { removed });
    assert.deepEqual(requests.map((r) => `${r.method} ${r.target}`), [`DELETE ${target}`]);
  }
});

test('find_lead asks for the profile as written and answers its lead or null', async () => {
  const profile = 'linkedin.com/in/a b/c.d?';
  const target = `${org}/leads/find?profile=linkedin%2Ecom%2Fin%2Fa%20b%2Fc%2Ed%3F`;
  const cases = [
    [{ lead: lead('l7'), more: 1 }, lead('l7')],
    [{ lead: null }, null],
    [{}, null],
  ];
  for (const [answer, found] of cases) {
    await run.script([{ method: 'GET', path: target, replies: [{ status: 200, body: answer }] }]);
    const { out, requests } = await sent(() => call('find_lead', { profile }));
    assert.deepEqual(ok(out), { lead: found });
    assert.deepEqual(requests.map((r) => r.target), [target]);
  }
  await run.script([{ method: 'GET', path: target, replies: [{ status: 200, body: { lead: 'l7' } }] }]);
  assert.equal(failed(await call('find_lead', { profile })), 'the server answered 200 OK in an unexpected shape');
});

test('the lead actions send their names in batches of 500 and answer the summed counts', async () => {
  const names = Array.from({ length: 1201 }, (_, i) => (i % 2 ? `l${i}` : url(`p${i}`)));
  const counted = (n) => ({ status: 200, body: { removed: n, archived: 0, other: 1 } });
  const cases = [
    ['remove_leads', 'POST', '/leads/remove', { leads: names }, { removed: 9 }],
    ['archive_leads', 'POST', '/leads/archive', { leads: names }, { archived: 9 }],
    ['unarchive_leads', 'POST', '/leads/unarchive', { leads: names }, { unarchived: 9 }],
    ['assign_leads', 'PUT', '/leads/owner', { leads: names, owner: 'u 2' }, { assigned: 2 + 4 + 0 }],
  ];
  for (const [name, method, path, args, answer] of cases) {
    const replies = method === 'PUT'
      ? [2, 4, 0].map((assigned) => ({ status: 200, body: { assigned } }))
      : [counted(3), counted(1), counted(2)];
    await run.script([{ method, path: org + path, replies }]);
    const { out, requests } = await sent(() => call(name, args));
    assert.deepEqual(ok(out), answer, name);
    const batches = requests.filter((r) => r.method === method).map((r) => JSON.parse(r.body));
    assert.deepEqual(batches.map((b) => b.leads.length), [500, 500, 201], name);
    assert.deepEqual(batches.flatMap((b) => b.leads), names, name);
    if (method === 'PUT') assert.deepEqual(batches.map((b) => b.owner), ['u 2', 'u 2', 'u 2']);
  }
  const { out, requests } = await sent(() => call('assign_leads', { leads: [], owner: 'u2' }));
  assert.deepEqual(ok(out), { assigned: 0 });
  assert.deepEqual(requests, []);
});

test('remove_lead answers true only when exactly one lead was removed', async () => {
  for (const [count, removed] of [[0, false], [1, true], [2, false]]) {
    await run.script([{ method: 'POST', path: `${org}/leads/remove`, replies: [{ status: 200, body: { removed: count } }] }]);
    const { out, requests } = await sent(() => call('remove_lead', { lead: 'l 1' }));
    assert.deepEqual(ok(out), { removed });
    assert.deepEqual(requests.map((r) => JSON.parse(r.body)), [{ leads: ['l 1'] }]);
  }
});

test('list_archived_leads asks archived, search, from and limit in that order', async () => {
  const page = { leads: [lead('a1', { archivedAt: 5 })], total: 3, next: 'a2' };
  await run.script([{ method: 'GET', path: `${org}/leads`, replies: [{ status: 200, body: page }] }]);
  const cases = [
    [{}, '?archived=true&limit=50'],
    [{ search: 'ada lovelace', cursor: 'a/2', limit: 0 }, '?archived=true&search=ada%20lovelace&from=a%2F2&limit=1'],
    [{ search: '', limit: 500 }, '?archived=true&search=&limit=100'],
  ];
  for (const [args, query] of cases) {
    const { out, requests } = await sent(() => call('list_archived_leads', args));
    assert.deepEqual(ok(out), page);
    assert.deepEqual(requests.map((r) => r.target), [`${org}/leads${query}`]);
  }
});

test('a paged tool cut by fields keeps its page\'s next and total', async () => {
  const page = { leads: [lead('l1', { name: 'Maya Haddad' }), lead('l3', { name: 'maya lee' })], total: 7, next: 'l4' };
  await run.script([
    { method: 'GET', path: `${org}/companies/c1/leads`, replies: [{ status: 200, body: page }] },
    { method: 'GET', path: `${org}/leads`, replies: [{ status: 200, body: page }] },
  ]);
  const named = { leads: [{ name: 'Maya Haddad' }, { name: 'maya lee' }], total: 7, next: 'l4' };
  for (const [name, args] of [['list_company_leads', { id: 'c1' }], ['list_archived_leads', {}]]) {
    for (const fields of [['leads.name'], ['leads.name', 'total'], ['name']]) {
      const out = ok(await call(name, { ...args, fields }));
      assert.deepEqual(out, named, `${name} ${fields}`);
    }
  }
  // Asking for the cursor alone still answers the count beside it.
  assert.deepEqual(ok(await call('list_company_leads', { id: 'c1', fields: ['next'] })), { total: 7, next: 'l4' });
});

test('list_runs asks the page size the paging rule gives and cuts the page to the answer budget', async () => {
  const runRecord = (id, slot) => ({
    id, trigger: 'scheduled', slot, status: 'succeeded', planned: 3, plannedTiers: null,
    startedAt: 1, heardAt: null, finishedAt: 2,
  });
  // Two runs whose slots make each about 25,000 bytes: only the first fits 40,000.
  const long = 'x'.repeat(25_000);
  await run.script([{
    method: 'GET', path: `${org}/runs`,
    replies: [{ status: 200, body: { runs: [runRecord('r1', long), runRecord('r2', long)], next: 'r3' } }],
  }]);
  const { out, requests } = await sent(() => call('list_runs', { cursor: 'r0', limit: 250 }));
  const page = ok(out);
  assert.deepEqual(page.runs.map((r) => r.id), ['r1']);
  assert.equal(page.next, 'r2');
  assert.deepEqual(requests.map((r) => r.target), [`${org}/runs?from=r0&limit=100`]);
  await run.script([{ method: 'GET', path: `${org}/runs`, replies: [{ status: 200, body: { runs: [runRecord('r1', null)], next: null } }] }]);
  const fits = await sent(() => call('list_runs'));
  assert.deepEqual(ok(fits.out), { runs: [runRecord('r1', null)], next: null });
  assert.deepEqual(fits.requests.map((r) => r.target), [`${org}/runs?limit=50`]);
});

function activity(id, fields = {}) {
  return {
    id, leadId: 'l2', leadUrl: url('l2'), kind: 'post', url: `https://www.linkedin.com/feed/update/${id}`,
    occurredAt: Date.now() - day, media: { images: [] }, tags: [], createdAt: 1, ...fields,
  };
}
const card = (a, engagements = [], responses = []) => ({ activity: a, schedules: [], engagements, responses });
const comment = (id, activityId) => ({
  id, activityId, part: 'comment', text: 'Well said!', source: 'manual', madeAt: 5, createdAt: 6,
});

// The local date of a time.
const localDate = (d) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

test('get_lead_profile of a lead off the run order: standing null, paths in order, a year of Sundays', async () => {
  const reply = {
    id: 'r1', engagementId: 'e1', part: 'reply', text: 'Thanks', urn: 'urn:li:comment:1',
    by: { name: 'Omar', url: url('l2') }, byLead: true, madeAt: 7, createdAt: 8,
  };
  const a = [
    activity('a1', { importance: 'high' }),
    activity('a2', { importance: 'high' }),
    activity('a3', { importance: 'low' }),
    activity('a4', { kind: 'comment' }),
  ];
  const page = (items, next) => ({ status: 200, body: { activities: items, next } });
  await run.script([
    { method: 'GET', path: `${org}/leads/l2`, replies: [{ status: 200, body: fixture[1] }] },
    { method: 'GET', path: `${org}/leads/l2/cost`, replies: [{ status: 200, body: { usd: 0.5, checks: 2 } }] },
    // Two pages; a cursor given again fails the walk (the profile tests of the app cover that).
    { method: 'GET', path: `${org}/leads/l2/activities?limit=100`, replies: [page([a[3], a[2]], 'p1')] },
    { method: 'GET', path: `${org}/leads/l2/activities?from=p1&limit=100`, replies: [page([a[1], a[0]], null)] },
    {
      method: 'POST', path: `${org}/activities/cards`,
      replies: [{ status: 200, body: { cards: [card(a[0], [comment('e1', 'a1')], [reply]), card(a[1]), card(a[2], [comment('e2', 'a3')]), card(a[3])] } }],
    },
  ]);
  const { out, requests } = await sent(() => call('get_lead_profile', { leadId: 'l2' }));
  const profile = ok(out);
  assert.deepEqual(Object.keys(profile), ['lead', 'standing', 'summary', 'calendar', 'importance', 'paths', 'cost']);
  assert.deepEqual(profile.lead, fixture[1]);
  assert.equal(profile.standing, null);
  assert.deepEqual(profile.paths, [
    { level: 'high', you: 'commented', they: 'answered', activities: 1 },
    { level: 'high', you: 'nothing', they: null, activities: 1 },
    { level: 'low', you: 'commented', they: 'unanswered', activities: 1 },
    { level: 'unjudged', you: 'nothing', they: null, activities: 1 },
  ]);
  assert.deepEqual(profile.importance, { high: 2, medium: 0, low: 1, unjudged: 1 });
  assert.deepEqual(profile.cost, { usd: 0.5, checks: 2 });
  // The calendar's days are the host's local ones: its today is within a day of the test's.
  const { first, today, days } = profile.calendar;
  const date = (text) => new Date(`${text}T00:00:00Z`);
  assert.ok(Math.abs(date(today) - date(localDate(new Date()))) <= day, today);
  assert.equal(date(first).getUTCDay(), 0, first);
  assert.equal((date(today) - date(first)) / day, 364 + date(today).getUTCDay());
  assert.deepEqual(days.map((d) => [d.posts, d.comments]), [[3, 1]]);
  const walked = requests.filter((r) => r.target.startsWith(`${org}/leads/l2/activities`)).map((r) => r.target);
  assert.deepEqual(walked, [`${org}/leads/l2/activities?limit=100`, `${org}/leads/l2/activities?from=p1&limit=100`]);

  // Said once the other reads succeeded.
  await run.script([
    { method: 'GET', path: `${org}/leads/l9`, replies: [{ status: 404, body: { error: 'No such lead.' } }] },
    { method: 'GET', path: `${org}/leads/l9/activities`, replies: [page([], null)] },
    { method: 'GET', path: `${org}/leads/l9/cost`, replies: [{ status: 200, body: { usd: 0, checks: 0 } }] },
  ]);
  assert.equal(failed(await call('get_lead_profile', { leadId: 'l9' })), 'no such lead');
});

test('list_lead_activities asks the paged size and cuts the cards to the answer budget', async () => {
  // Each card is between 9,000 and 10,000 bytes: four fit the 40,000 of one answer, five do not.
  const big = (id) => activity(id, { url: `https://www.linkedin.com/feed/update/${'x'.repeat(9000)}` });
  const cases = [
    { args: { leadId: 'l2', limit: 0 }, query: 'limit=1', items: [activity('a1')], next: 'a2', kept: ['a1'], answered: 'a2' },
    { args: { leadId: 'l2', limit: 250, cursor: 'a0' }, query: 'from=a0&limit=100', items: ['b1', 'b2', 'b3', 'b4', 'b5', 'b6'].map(big), next: 'b7', kept: ['b1', 'b2', 'b3', 'b4'], answered: 'b5' },
    { args: { leadId: 'l2' }, query: 'limit=50', items: [activity('c1', { url: 'x'.repeat(60_000) }), activity('c2')], next: null, kept: ['c1'], answered: 'c2' },
    { args: { leadId: 'l2' }, query: 'limit=50', items: [activity('d1', { url: 'x'.repeat(60_000) })], next: null, kept: ['d1'], answered: null },
  ];
  for (const c of cases) {
    await run.script([
      { method: 'GET', path: `${org}/leads/l2/activities`, replies: [{ status: 200, body: { activities: c.items, next: c.next } }] },
      { method: 'POST', path: `${org}/activities/cards`, replies: [{ status: 200, body: { cards: c.items.map((i) => card(i)) } }] },
    ]);
    const { out, requests } = await sent(() => call('list_lead_activities', c.args));
    const fitted = ok(out);
    assert.deepEqual(fitted.activities.map((k) => k.activity.id), c.kept, c.query);
    assert.equal(fitted.next, c.answered, c.query);
    assert.deepEqual(JSON.parse(out.content[0].text), fitted);
    assert.deepEqual(requests.filter((r) => r.method === 'GET').map((r) => r.target), [`${org}/leads/l2/activities?${c.query}`]);
  }
});
