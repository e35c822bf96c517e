// Walks and the requests fanned out after them, measured from outside on the real executable started
// hidden against the fake API, each figure beside its bounds in the same run (the start's memory, the
// 512 MiB a call may grow it by, the 128 MiB it may keep 10 s after):
// - fanout: `get_lead_profile` over 100 pages of 100 small activities whose cards come 100 a request
//   in answers of about 8 MiB;
// - tags: `get_lead_profile` over pages of activities carrying 200,000 one-letter tags a page;
// - shelf: `schedule_activities` from the review over pages of cards carrying as many.
// Each prints the pages and requests read, the peak and the memory 10 s after, and the answer.
//
//   node tests/bench/mcp_walks.mjs build/dev/quorvel build/dev/quorvel_fake_api
// (needs a display: DISPLAY, an Xvfb of its own for instance). WALKS_PARTS=fanout,tags,shelf (the
// default) runs those parts alone.

import { setTimeout as pause } from 'node:timers/promises';
import { peakWhile, rssMib, startHidden } from './mcp_outside.mjs';

const [executable, fakeProgram] = process.argv.slice(2);
if (!executable || !fakeProgram || !process.env.DISPLAY) {
  console.error('usage: DISPLAY=… node mcp_walks.mjs QUORVEL FAKE_API');
  process.exit(2);
}
const parts = new Set((process.env.WALKS_PARTS || 'fanout,tags,shelf').split(','));

const { api, app, client, stop } = await startHidden(executable, fakeProgram, 'walks');
const c = await client();

async function routes(list) {
  const r = await fetch(`${api}/_fake/routes`, { method: 'POST', body: JSON.stringify({ routes: list }) });
  if (!r.ok) throw new Error(`the fake refused the routes: ${r.status}`);
}
const reply = (body) => [{ status: 200, body }];

const activity = (id, extra = {}) => ({
  id, leadId: 'l1', leadUrl: 'https://www.linkedin.com/in/ada', kind: 'post',
  url: `https://www.linkedin.com/feed/update/${id}`, occurredAt: 1, media: { images: [] }, tags: [], createdAt: 1, ...extra,
});
const card = (a) => ({ activity: a, proposal: null, schedules: [], engagements: [], responses: [] });
const oneLetterTags = (n) => new Array(n).fill('a');

// Pages without end but for the last, each named by the one before: `pathOf(from)` is a page's route,
// `pageOf(i, next)` its text.
function pagesOf(count, pathOf, pageOf) {
  const list = [];
  for (let i = 0; i < count; i++) {
    const next = i + 1 < count ? `c${i + 1}` : null;
    list.push({ method: 'GET', path: pathOf(i === 0 ? null : `c${i}`), replies: reply(pageOf(i, next)) });
  }
  return list;
}

// Everything the profile of a lead reads beside its activities and their cards.
const profileReads = (lead) => [
  { method: 'GET', path: `/v1/orgs/o1/leads/${lead}`, replies: reply(JSON.stringify({ id: lead, ownerId: 'u1', linkedinUrl: `https://www.linkedin.com/in/${lead}`, createdAt: 1 })) },
  { method: 'GET', path: `/v1/orgs/o1/leads/${lead}/cost`, replies: reply('{"usd":0,"checks":0}') },
  { method: 'GET', path: '/v1/orgs/o1/leads/all', replies: reply('{"leads":[]}') },
  { method: 'GET', path: '/v1/orgs/o1/runs/candidates', replies: reply('{"leads":[]}') },
  { method: 'GET', path: '/v1/orgs/o1/tags', replies: reply('{"tags":[]}') },
];
const activitiesPath = (lead) => (from) => `/v1/orgs/o1/leads/${lead}/activities?${from ? `from=${from}&` : ''}limit=100`;

async function measured(name, call, count) {
  await pause(2000);
  const start = rssMib(app.pid);
  const line = `{"jsonrpc":"2.0","id":1,"method":"tools/call","params":${JSON.stringify(call)}}\n`;
  const began = performance.now();
  const { peak, result: answer } = await peakWhile(app.pid, async () => {
    c.socket.write(line);
    return (await c.lines.next()).value;
  }, 50);
  const seconds = (performance.now() - began) / 1000;
  await pause(10000);
  const after = rssMib(app.pid);
  const requests = await (await fetch(`${api}/_fake/requests`)).json();
  console.log(`${name}: ${count(requests)} in ${seconds.toFixed(2)} s; start ${start.toFixed(0)} MiB, ` +
    `peak +${(peak - start).toFixed(0)} MiB (bound 512), 10 s after +${(after - start).toFixed(0)} MiB (bound 128): ` +
    `${answer.slice(0, 200)}`);
}
const counted = (...prefixes) => (requests) => prefixes.map(([what, method, prefix]) =>
  `${requests.filter((r) => r.method === method && r.target.startsWith(prefix)).length} ${what}`).join(', ');

if (parts.has('fanout')) {
  const pages = pagesOf(100, activitiesPath('l1'), (i, next) => JSON.stringify({
    activities: Array.from({ length: 100 }, (_, k) => activity(`a${i * 100 + k}`)), next,
  }));
  // 100 cards of an 80,000-character text: an answer of about 8 MiB for each request.
  const cards = JSON.stringify({ cards: Array.from({ length: 100 }, (_, k) => card(activity(`a${k}`, { text: 't'.repeat(80000) }))) });
  await routes([...profileReads('l1'), ...pages, { method: 'POST', path: '/v1/orgs/o1/activities/cards', replies: reply(cards) }]);
  await measured('get_lead_profile over 100 pages whose cards come in 8 MiB answers',
    { name: 'get_lead_profile', arguments: { leadId: 'l1' } },
    counted(['pages', 'GET', '/v1/orgs/o1/leads/l1/activities'], ['card requests', 'POST', '/v1/orgs/o1/activities/cards']));
}

if (parts.has('tags')) {
  // 100 activities of 2,000 one-letter tags a page: 200,000 tags, about 0.8 MB of text.
  const pages = pagesOf(100, activitiesPath('l2'), (i, next) => JSON.stringify({
    activities: Array.from({ length: 100 }, (_, k) => activity(`t${i * 100 + k}`, { leadId: 'l2', tags: oneLetterTags(2000) })), next,
  }));
  await routes([...profileReads('l2'), ...pages]);
  await measured('get_lead_profile over pages of 200,000 one-letter tags',
    { name: 'get_lead_profile', arguments: { leadId: 'l2' } },
    counted(['pages', 'GET', '/v1/orgs/o1/leads/l2/activities']));
}

if (parts.has('shelf')) {
  const shelfPath = (from) => `/v1/orgs/o1/review/cards?shelf=waiting&${from ? `from=${from}&` : ''}limit=100`;
  const pages = pagesOf(100, shelfPath, (i, next) => JSON.stringify({
    cards: Array.from({ length: 100 }, (_, k) => card(activity(`s${i * 100 + k}`, { tags: oneLetterTags(2000) }))), next,
  }));
  await routes(pages);
  await measured('schedule_activities from the review over pages of 200,000 one-letter tags',
    { name: 'schedule_activities', arguments: { activities: { from: 'review', importance: null }, settle: false } },
    counted(['pages', 'GET', '/v1/orgs/o1/review/cards'], ['schedules', 'POST', '/v1/orgs/o1/activities/s']));
}

c.socket.destroy();
await stop();
process.exit(0);
