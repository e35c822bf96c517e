// The random crowd of tests/mcp/random_crowd.mjs at length: many seeds, a thousand clients each, huge
// lines up to 60 MiB, batches of up to 30 calls of answers of about 2 MiB, the clients that never read
// staying a minute; each seed's peak growth
// and memory 10 s after beside the bounds (512 MiB, 128 MiB) and the start's, and what went wrong for
// the clients that read what they asked for.
//
//   node tests/bench/mcp_random_crowd.mjs build/dev/quorvel build/dev/quorvel_fake_api [SEEDS] [CLIENTS]
// (needs a display: DISPLAY, an Xvfb of its own for instance; `ulimit -n` of 4,096 or more; SEEDS as
// 1-10 or 3,7)

import { runCrowd } from '../mcp/random_crowd.mjs';

const [executable, fakeProgram, seedText = '1-10', clientText = '1000'] = process.argv.slice(2);
if (!executable || !fakeProgram || !process.env.DISPLAY) {
  console.error('usage: DISPLAY=… node mcp_random_crowd.mjs QUORVEL FAKE_API [SEEDS] [CLIENTS]');
  process.exit(2);
}
const seeds = seedText.includes('-')
  ? (([from, to]) => Array.from({ length: to - from + 1 }, (_, i) => from + i))(seedText.split('-').map(Number))
  : seedText.split(',').map(Number);

let failed = 0;
for (const seed of seeds) {
  const r = await runCrowd({ executable, fakeProgram, seed, clients: Number(clientText), spreadMs: 10000, hugest: 60,
    batch: 30, slowMs: 20000, holdMs: 60000, patienceMs: 900000 });
  const held = r.peakGrowth <= 512 && r.afterGrowth <= 128 && r.wrong.length === 0;
  if (!held) failed++;
  console.log(`seed ${seed}: peak +${r.peakGrowth.toFixed(0)} MiB (bound 512), 10 s after +${r.afterGrowth.toFixed(0)} MiB ` +
    `(bound 128), over the start's ${r.start.toFixed(0)} MiB; ${JSON.stringify(r.drawn)}` +
    (r.wrong.length ? `; WRONG: ${r.wrong.slice(0, 5).join('; ')}` : ''));
}
console.log(`${seeds.length - failed} of ${seeds.length} seeds within the bounds, every honest client answered whole`);
process.exit(failed ? 1 : 0);
