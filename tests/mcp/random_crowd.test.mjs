// A few short seeds of the random crowd (random_crowd.mjs) against the real executable: every client
// that reads what it asked for gets it whole, the process grows at most 512 MiB meanwhile, and is back
// within 128 MiB of its start 10 s after the crowd left. CROWD_SEEDS=1,2,… names other seeds.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { runCrowd } from './random_crowd.mjs';

const executable = process.env.QUORVEL_EXECUTABLE;
const fakeProgram = process.env.QUORVEL_FAKE_API;
assert.ok(executable && fakeProgram, 'the programs under test are named');
const seeds = (process.env.CROWD_SEEDS ?? '11,12,13').split(',').map(Number);

for (const seed of seeds) {
  test(`a random crowd of seed ${seed} is answered whole within the memory bounds`, async () => {
    const r = await runCrowd({ executable, fakeProgram, seed, clients: 60 });
    console.log(`seed ${seed}: ${JSON.stringify(r.drawn)}; peak +${r.peakGrowth.toFixed(0)} MiB, ` +
      `+${r.afterGrowth.toFixed(0)} MiB after, over the start's ${r.start.toFixed(0)} MiB`);
    assert.deepEqual(r.wrong, []);
    assert.ok(r.peakGrowth <= 512, `peak +${r.peakGrowth.toFixed(0)} MiB`);
    assert.ok(r.afterGrowth <= 128, `+${r.afterGrowth.toFixed(0)} MiB 10 s after`);
  });
}
